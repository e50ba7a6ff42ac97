# Set-up, build and checks of the velloria R package.
#   make demo   install what is missing, build and install, run the example
#   make test   the same set-up, then the whole test suite
#   make bench  the same set-up, then every benchmark tools/bench*.R
#   make check  build the tarball and run R CMD check --no-manual on it
#   make docs   install roxygen2 if missing, regenerate man/ and NAMESPACE
R       ?= R
RSCRIPT ?= Rscript
PKG      = velloria
VERSION  = $(shell sed -n 's/^Version: *//p' DESCRIPTION)
TARBALL  = $(PKG)_$(VERSION).tar.gz
# LIB=/some/dir installs into (and tests from) a private library.
LIB     ?=
# CXX=clang++ on the command line builds the package with that compiler.
ifeq ($(origin CXX),command line)
  CXX_MAKEVARS := build/makevars-$(notdir $(CXX)).mk
  export R_MAKEVARS_USER := $(CURDIR)/$(CXX_MAKEVARS)
endif
ifneq ($(LIB),)
  INSTALL_LIB = --library=$(LIB)
  export R_LIBS := $(LIB)$(if $(R_LIBS),:$(R_LIBS))
endif

.PHONY: deps deps-docs install test demo bench check docs clean \
        check-valgrind check-asan check-gctorture test-clang check-all check-core

deps:
	@sh tools/install-deps.sh

deps-docs:
	@sh tools/install-deps.sh docs

install: deps $(CXX_MAKEVARS)
	@$(if $(LIB),mkdir -p $(LIB) && )$(R) CMD INSTALL $(INSTALL_LIB) --preclean --no-multiarch --with-keep.source . >build-install.log 2>&1 \
	  || { cat build-install.log; rm -f build-install.log; exit 1; }
	@rm -f build-install.log src/*.o src/core/*.o src/*.so
	@echo "velloria installed"

build/makevars-%.mk: FORCE
	@mkdir -p build
	@printf 'CXX = $(CXX)\nCXX17 = $(CXX)\nSHLIB_CXXLD = $(CXX)\nSHLIB_CXX17LD = $(CXX)\n' >$@

test: install
	@$(RSCRIPT) tools/run-tests.R

demo: install
	@$(RSCRIPT) tools/demo.R

# glibc's malloc otherwise keeps freed memory resident and hides
# allocations from the peak-memory figures; other C libraries ignore this.
BENCH_MALLOC = GLIBC_TUNABLES=glibc.malloc.mmap_threshold=131072:glibc.malloc.trim_threshold=131072

bench: install
	@for f in tools/bench*.R; do echo "== $$f"; $(BENCH_MALLOC) $(RSCRIPT) $$f || exit 1; done

docs: deps-docs
	@$(RSCRIPT) tools/docs.R

# The installed-size report starts at 20 MB instead of 5: R's default -g puts
# ~7 MB of debug information into the shared object, whose code is 0.5 MB.
check: deps
	@rm -rf build && mkdir -p build
	@cd build && $(R) CMD build .. && _R_CHECK_FORCE_SUGGESTS_=false _R_CHECK_PKG_SIZES_THRESHOLD_=20 $(R) CMD check --no-manual $(TARBALL)
	@grep -q '^Status: OK' build/$(PKG).Rcheck/00check.log || { echo "R CMD check did not end with Status: OK"; exit 1; }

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

# Each target prints its figures and fails on any report.
SANITIZER_RUNTIME = $(shell gcc -print-file-name=libasan.so) $(shell gcc -print-file-name=libubsan.so)

check-gctorture: install
	@$(RSCRIPT) tools/workload.R --torture

check-valgrind: install
	@mkdir -p build
	@command -v valgrind >/dev/null 2>&1 || apt-get install -y -qq --no-install-recommends valgrind >/dev/null
	@echo "valgrind memcheck: workload, then the test suite but the argument fuzzing, which check-asan covers (several minutes)."
	@echo "Test outcomes under valgrind are not judged: R parses numbers in long double, which valgrind runs at double precision."
	@$(R) -d "valgrind --leak-check=full --show-leak-kinds=definite --errors-for-leak-kinds=none --error-limit=no" --vanilla -f tools/workload.R >build/valgrind-workload.log 2>&1 || true
	@VELLORIA_TESTS_EXCLUDE=hostile-arguments $(R) -d "valgrind --leak-check=full --show-leak-kinds=definite --errors-for-leak-kinds=none --error-limit=no" --vanilla -f tools/run-tests.R >build/valgrind-tests.log 2>&1 || true
	@sh tools/valgrind-report.sh build/valgrind-workload.log build/valgrind-tests.log

check-asan: deps
	@mkdir -p build/lib-asan
	@R_MAKEVARS_USER=$(CURDIR)/tools/makevars/asan.mk $(R) CMD INSTALL --preclean --no-test-load \
	  --library=build/lib-asan . >build/asan-install.log 2>&1 || { cat build/asan-install.log; exit 1; }
	@rm -f src/*.o src/core/*.o src/*.so
	@LD_PRELOAD="$(SANITIZER_RUNTIME)" ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  R_LIBS=build/lib-asan $(RSCRIPT) tools/run-tests.R >build/asan-tests.log 2>&1; status=$$?; \
	  reports=$$(grep -cE 'runtime error:|ERROR: AddressSanitizer' build/asan-tests.log); \
	  tail -n 1 build/asan-tests.log; echo "sanitizer reports: $$reports"; \
	  [ $$status -eq 0 ] && [ $$reports -eq 0 ] || { grep -E -A20 'runtime error:|AddressSanitizer' build/asan-tests.log | head -60; exit 1; }

# The package built with clang++ instead of g++; `make test CXX=clang++` does the same.
test-clang:
	@command -v clang++ >/dev/null 2>&1 || { apt-get update -qq >/dev/null; apt-get install -y -qq --no-install-recommends clang >/dev/null; }
	@$(MAKE) --no-print-directory test CXX=clang++ LIB=$(CURDIR)/build/lib-clang

check-all: test check-gctorture check-asan test-clang check-valgrind

FORCE:

clean:
	@rm -rf build src/*.o src/core/*.o src/*.so *.Rcheck $(PKG)_*.tar.gz
