# Set-up, build and checks of the velloria R package.
#   make demo   install what is missing, build and install, run the example
#   make test   the same set-up, then the whole test suite
#   make bench  the same set-up, then every benchmark tools/bench/bench*.R
#   make check  build the tarball and run R CMD check --no-manual on it,
#               tests included (CHECK_ARGS=--no-tests leaves them out)
#   make docs   install roxygen2 if missing, regenerate man/ and NAMESPACE,
#               then install the package and knit README.Rmd into README.md
#   make clean  remove every build product (object files included)
# Reliability checks; each prints its figures and fails on any report:
#   make check-core       the core (src/core/) compiles without R or Rcpp
#   make test-core        the core's own tests (tests/core/), built without R
#   make check-gctorture  the workload (tools/checks/workload.R) under gctorture
#   make check-asan       a build with the address and undefined-behaviour
#                         sanitizers, on the compiled-code tests and the
#                         core's own tests
#   make test-clang       a clang++ build, on the compiled-code tests
#   make check-valgrind   valgrind's memcheck on the workload and on the
#                         compiled-code tests (but two, see its rule)
#   make check-all        test, check-gctorture, check-asan, test-clang and
#                         check-valgrind, one after the other
#   make deps-tools       install valgrind and clang++ when missing
# The compiled-code tests are every file of tests/testthat but the pure-R
# ones, listed in tools/checks/pure-r-tests.txt, which only `make test` runs
# (and `make test TESTS=compiled` leaves out), and the core's own tests
# (tests/core), which `make test` runs either way and counts in its last
# line. CI (.ci/run) runs the set-up once,
# then check-valgrind, check-asan, check (with --no-tests), test-clang,
# check-gctorture, test and check-core side by side, each into its own log.
R       ?= R
RSCRIPT ?= Rscript
PKG      = velloria
VERSION  = $(shell sed -n 's/^Version: *//p' DESCRIPTION)
TARBALL  = $(PKG)_$(VERSION).tar.gz
# LIB=/some/dir installs into (and tests from) a private library.
LIB     ?=
# JOBS=N compiles the package with N jobs at a time.
JOBS    ?=
# TESTS=compiled runs only the test files that reach compiled code.
TESTS   ?= all
# Options for R CMD check, in `make check`.
CHECK_ARGS ?=
# CXX=clang++ on the command line builds the package with that compiler, in
# its own copy of the sources (see tools/build/install-package.sh).
ifeq ($(origin CXX),command line)
  CXX_MAKEVARS := build/makevars-$(notdir $(CXX)).mk
  FLAVOUR_ARGS := --flavour $(notdir $(CXX)) --makevars $(CXX_MAKEVARS)
endif
# The benchmarks read their data from VELLORIA_DATA (a folder), by default
# ../shared/data beside the repository: `make bench VELLORIA_DATA=/data/go`.
ifdef VELLORIA_DATA
  export VELLORIA_DATA
endif
ifneq ($(LIB),)
  export R_LIBS := $(LIB)$(if $(R_LIBS),:$(R_LIBS))
endif

.PHONY: deps deps-docs deps-tools install test demo bench check docs clean \
        check-valgrind check-asan check-gctorture test-clang check-all check-core test-core

deps:
	@sh tools/build/install-deps.sh

deps-docs:
	@sh tools/build/install-deps.sh docs

# Object files are kept (in src/, or in build/flavour-NAME/ for another
# compiler), so the next install compiles only what changed; `make clean`
# removes them.
install: deps $(CXX_MAKEVARS)
	@sh tools/build/install-package.sh $(FLAVOUR_ARGS) $(if $(JOBS),--jobs $(JOBS)) $(if $(LIB),--library $(LIB))

# Rewritten only when the compiler changes, since a newer file means new flags.
build/makevars-%.mk: FORCE
	@mkdir -p build
	@printf 'CXX = $(CXX)\nCXX17 = $(CXX)\nSHLIB_CXXLD = $(CXX)\nSHLIB_CXX17LD = $(CXX)\n' >$@.new
	@if cmp -s $@.new $@; then rm -f $@.new; else mv $@.new $@; fi

test: install
	@$(MAKE) --no-print-directory $(if $(JOBS),-j$(JOBS)) $(CORE_TEST_PROGRAM)
	@$(RSCRIPT) tools/checks/run-tests.R --tests=$(TESTS) --core=$(CORE_TEST_PROGRAM)

demo: install
	@$(RSCRIPT) tools/demo.R

# glibc's malloc otherwise keeps freed memory resident and hides
# allocations from the peak-memory figures; other C libraries ignore this.
BENCH_MALLOC = GLIBC_TUNABLES=glibc.malloc.mmap_threshold=131072:glibc.malloc.trim_threshold=131072

bench: install
	@for f in tools/bench/bench*.R; do echo "== $$f"; $(BENCH_MALLOC) $(RSCRIPT) $$f || exit 1; done

# The README's examples run against the installed package, so it is
# installed after roxygen has written its NAMESPACE; --vanilla keeps the
# user's profile out of the README.
docs: deps-docs
	@$(RSCRIPT) tools/build/docs.R
	@$(MAKE) --no-print-directory install
	@$(RSCRIPT) --vanilla tools/build/readme.R
	@echo "README.md knitted from README.Rmd"

# The check builds the tarball from a copy of the sources in build/check/
# (the repository but build/ and .git, which other targets may be writing
# while it runs; test runs may add and remove tests/testthat/_snaps as it is
# copied), and the package anew from the tarball. R CMD build leaves
# out the object files (.Rbuildignore, checked below), and every file of
# tests/ must be in the tarball, so that the suite checked there is the one
# `make test` runs. The installed-size report starts at 20 MB instead of 5:
# R's default -g puts ~7 MB of debug information into the shared object,
# whose code is 0.5 MB.
check: deps
	@rm -rf build/check && mkdir -p build/check/$(PKG)
	@tar -cf - --exclude=./build --exclude=./.git --ignore-failed-read --warning=no-file-changed --warning=no-file-removed . | tar -xf - -C build/check/$(PKG)
	@cd build/check && $(R) CMD build $(PKG) && _R_CHECK_FORCE_SUGGESTS_=false _R_CHECK_PKG_SIZES_THRESHOLD_=20 $(R) CMD check --no-manual $(CHECK_ARGS) $(TARBALL)
	@! tar -tzf build/check/$(TARBALL) | grep -E '\.(o|so|dll)$$' || { echo "the tarball holds object files"; exit 1; }
	@tar -tzf build/check/$(TARBALL) | sed -n 's|^$(PKG)/||p' | sort >build/check/tarball-files
	@missing=$$(cd build/check/$(PKG) && find tests -type f | sort | comm -23 - ../tarball-files); \
	  [ -z "$$missing" ] || { echo "the tarball lacks test files:" $$missing; exit 1; }
	@grep -q '^Status: OK' build/check/$(PKG).Rcheck/00check.log || { echo "R CMD check did not end with Status: OK"; exit 1; }

# ---- reliability ----------------------------------------------------------
# The core compiles on its own: no R or Rcpp header on the include path, and
# every core source is part of the package build.
CORE_CXX ?= g++
check-core:
	@for h in src/core/*.h; do env -u CPATH -u CPLUS_INCLUDE_PATH $(CORE_CXX) -std=c++17 -Wall -Wextra -Werror -fsyntax-only -x c++ $$h || exit 1; done
	@for f in src/core/*.cpp; do \
	  env -u CPATH -u CPLUS_INCLUDE_PATH $(CORE_CXX) -std=c++17 -Wall -Wextra -Werror -fsyntax-only $$f || exit 1; \
	  grep -q "$$(basename $$f .cpp)\.o" src/Makevars || { echo "$$f is not in src/Makevars"; exit 1; }; \
	done
	@echo "core: $$(ls src/core/*.cpp | wc -l) sources compile without R"

# The core's own tests (tests/core/): a program of the core's sources and
# the tests, built with CORE_CXX (the compiler given as CXX on the command
# line, if any, in a folder of its own) and no R or Rcpp header on the
# include path. The core's objects go into an archive, so that the program
# links only what the tests use (not the cross-products, which live in the
# glue).
ifeq ($(origin CXX),command line)
  CORE_TEST_CXX := $(CXX)
  CORE_TEST_DIR := build/core-tests-$(notdir $(CXX))
else
  CORE_TEST_CXX := $(CORE_CXX)
  CORE_TEST_DIR := build/core-tests
endif
CORE_TEST_PROGRAM = $(CORE_TEST_DIR)/core-tests
CORE_TEST_FLAGS = -std=c++17 -O2 -g -Wall -Wextra -Werror -pthread -Isrc $(CORE_TEST_EXTRA)
CORE_TEST_CORE_OBJECTS = $(patsubst src/core/%.cpp,$(CORE_TEST_DIR)/core/%.o,$(wildcard src/core/*.cpp))
CORE_TEST_OBJECTS = $(patsubst tests/core/%.cpp,$(CORE_TEST_DIR)/tests/%.o,$(wildcard tests/core/*.cpp))
CORE_TEST_COMPILE = env -u CPATH -u CPLUS_INCLUDE_PATH $(CORE_TEST_CXX) $(CORE_TEST_FLAGS) -MMD -MP

$(CORE_TEST_DIR)/core/%.o: src/core/%.cpp
	@mkdir -p $(@D)
	@$(CORE_TEST_COMPILE) -c $< -o $@

$(CORE_TEST_DIR)/tests/%.o: tests/core/%.cpp
	@mkdir -p $(@D)
	@$(CORE_TEST_COMPILE) -c $< -o $@

$(CORE_TEST_DIR)/libcore.a: $(CORE_TEST_CORE_OBJECTS)
	@rm -f $@ && ar rcs $@ $^

$(CORE_TEST_PROGRAM): $(CORE_TEST_OBJECTS) $(CORE_TEST_DIR)/libcore.a
	@$(CORE_TEST_CXX) -pthread $(CORE_TEST_EXTRA) $(CORE_TEST_OBJECTS) $(CORE_TEST_DIR)/libcore.a -o $@

-include $(CORE_TEST_CORE_OBJECTS:.o=.d) $(CORE_TEST_OBJECTS:.o=.d)

# `make test-core FILTER=words` runs the cases whose description holds them.
test-core: $(CORE_TEST_PROGRAM)
	@$(CORE_TEST_PROGRAM) '$(subst ','\'',$(FILTER))'

# Each target prints its figures and fails on any report. A target installs
# nothing when its tools are present; when one is missing it says which
# Debian package it installs (as root, with apt-get), or stops and names it.
SANITIZER_RUNTIME = $(shell gcc -print-file-name=libasan.so) $(shell gcc -print-file-name=libubsan.so)
# $(call need_tool,COMMAND,DEBIAN PACKAGE)
need_tool = command -v $(1) >/dev/null 2>&1 || { \
  if [ "$$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then \
    echo "$(1) not found: installing Debian's $(2) package (apt-get install $(2))"; \
    apt-get update -qq >/dev/null && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $(2) >/dev/null; \
  else echo "$(1) not found: install it (Debian package $(2)) and run this again"; exit 1; fi; }

# The tools of check-valgrind and test-clang, installed here when missing.
deps-tools:
	@$(call need_tool,valgrind,valgrind)
	@$(call need_tool,clang++,clang)

check-gctorture: install
	@$(RSCRIPT) tools/checks/workload.R --torture

check-valgrind: install
	@mkdir -p build
	@$(call need_tool,valgrind,valgrind)
	@echo "valgrind memcheck: workload, then the compiled-code tests but the argument fuzzing and goSets(), whose compiled calls check-asan covers and whose time would go to fuzzing and to the annotation databases (several minutes)."
	@echo "Test outcomes under valgrind are not judged: R parses numbers in long double, which valgrind runs at double precision."
	@$(R) -d "valgrind --suppressions=tools/checks/valgrind-r.supp --leak-check=full --show-leak-kinds=definite --errors-for-leak-kinds=none --error-limit=no" --vanilla -f tools/checks/workload.R >build/valgrind-workload.log 2>&1 || true
	@VELLORIA_TESTS_EXCLUDE='hostile-arguments|io_go_sets' $(R) -d "valgrind --suppressions=tools/checks/valgrind-r.supp --leak-check=full --show-leak-kinds=definite --errors-for-leak-kinds=none --error-limit=no" --vanilla -f tools/checks/run-tests.R --args --tests=compiled >build/valgrind-tests.log 2>&1 || true
	@sh tools/checks/valgrind-report.sh build/valgrind-workload.log build/valgrind-tests.log

# Built in its own copy of the sources (build/flavour-asan/), which keeps its
# objects apart from the default build's.
check-asan: deps
	@for f in $(SANITIZER_RUNTIME); do [ -f "$$f" ] || { echo "$$f not found: the sanitizer runtimes come with g++ (Debian's libgcc-*-dev)"; exit 1; }; done
	@sh tools/build/install-package.sh --flavour asan --makevars tools/build/makevars/asan.mk $(if $(JOBS),--jobs $(JOBS)) --library $(CURDIR)/build/lib-asan --no-test-load
	@LD_PRELOAD="$(SANITIZER_RUNTIME)" ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  R_LIBS=$(CURDIR)/build/lib-asan $(RSCRIPT) tools/checks/run-tests.R --tests=compiled >build/asan-tests.log 2>&1; status=$$?; \
	  reports=$$(grep -cE 'runtime error:|ERROR: AddressSanitizer' build/asan-tests.log); \
	  tail -n 1 build/asan-tests.log; echo "sanitizer reports: $$reports"; \
	  [ $$status -eq 0 ] && [ $$reports -eq 0 ] || { grep -E -A20 'runtime error:|AddressSanitizer' build/asan-tests.log | head -60; exit 1; }
	@echo "the core's own tests, under the same sanitizers:"
	@$(MAKE) --no-print-directory test-core CORE_TEST_DIR=$(CURDIR)/build/core-tests-asan \
	  CORE_TEST_EXTRA="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"

# The package built with clang++ instead of g++, on the compiled-code tests;
# `make test CXX=clang++` runs the whole suite.
test-clang:
	@$(call need_tool,clang++,clang)
	@$(MAKE) --no-print-directory test CXX=clang++ LIB=$(CURDIR)/build/lib-clang TESTS=compiled

check-all: test check-gctorture check-asan test-clang check-valgrind

FORCE:

# Removes every build product: object files of all flavours, private
# libraries, logs and check results (and the cached benchmark collections).
clean:
	@rm -rf build src/*.o src/core/*.o src/*.so *.Rcheck $(PKG)_*.tar.gz
