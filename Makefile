# Set-up, build and checks of the velloria R package.
#   make demo   install what is missing, build and install, run the example
#   make test   the same set-up, then the whole test suite
R       ?= R
RSCRIPT ?= Rscript
PKG      = velloria
VERSION  = $(shell sed -n 's/^Version: *//p' DESCRIPTION)
TARBALL  = $(PKG)_$(VERSION).tar.gz
# LIB=/some/dir installs into (and tests from) a private library.
LIB     ?=
ifneq ($(LIB),)
  INSTALL_LIB = --library=$(LIB)
  export R_LIBS := $(LIB)$(if $(R_LIBS),:$(R_LIBS))
endif

.PHONY: deps install test demo bench check docs clean

deps:
	@sh tools/install-deps.sh

install: deps
	@$(if $(LIB),mkdir -p $(LIB) && )$(R) CMD INSTALL $(INSTALL_LIB) --preclean --no-multiarch --with-keep.source . >build-install.log 2>&1 \
	  || { cat build-install.log; rm -f build-install.log; exit 1; }
	@rm -f build-install.log src/*.o src/*.so
	@echo "velloria installed"

test: install
	@$(RSCRIPT) tools/run-tests.R

demo: install
	@$(RSCRIPT) tools/demo.R

# glibc's malloc otherwise keeps freed memory resident and hides
# allocations from the peak-memory figures; other C libraries ignore this.
BENCH_MALLOC = GLIBC_TUNABLES=glibc.malloc.mmap_threshold=131072:glibc.malloc.trim_threshold=131072

bench: install
	@$(BENCH_MALLOC) $(RSCRIPT) tools/bench.R

docs:
	@$(RSCRIPT) -e 'roxygen2::roxygenise()'

check: deps
	@rm -rf build && mkdir -p build
	@cd build && $(R) CMD build .. && _R_CHECK_FORCE_SUGGESTS_=false $(R) CMD check --no-manual $(TARBALL)

clean:
	@rm -rf build src/*.o src/*.so *.Rcheck $(PKG)_*.tar.gz
