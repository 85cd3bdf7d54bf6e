# The user's commands. Each first installs what is missing (scripts/setup-deps).
#   make demo         the filter over the shipped sample image -> out/demo.png
#   make test         every test: native (plain and sanitized; the plain pass runs the GIMP
#                     plug-in in a real GIMP), each fuzz target over its corpus, then Windows
#                     32/64 under Wine
#   make screenshots  the dialogs under Xvfb -> out/screens/*.png
#   make bench        the filter run beside the copy floor (linked and as installed), the PNG writer
#                     beside one core's zlib, zqhost beside ImageMagick, batches of JPEGs and PNGs
#                     beside mogrify and GNU parallel, one large JPEG beside djpeg, painting times,
#                     the GIMP plug-in beside GIMP's plug-in-vinvert on one 8192x8192 RGB layer
#   make dist         one zip per bitness -> dist/zq_mesh-VERSION-win32.zip, -win64.zip
#   make fuzz [FUZZ_SECONDS=600]  each fuzz target for that long (default 60 s)
#   make install [PREFIX=/usr/local] [DESTDIR=]  the native zqhost, libzq_mesh.so and its patterns,
#                     the header, zq-mesh.pc, the GIMP plug-in and the manual page under PREFIX
#   make deb          the Debian package of the native edition -> dist/zq-mesh_VERSION_ARCH.deb
# Every build folder is a CMake preset (CMakePresets.json).
JOBS ?= $(shell nproc)
WINE = scripts/with-wine

.PHONY: all deps tools codec-libs build demo test test-native test-fuzz test-wine fuzz screenshots bench dist clean

all: build

deps:
	@scripts/setup-deps

# A configured build folder is kept; make would otherwise delete the cache as
# an intermediate file and configure again every time.
.PRECIOUS: build/%/CMakeCache.txt
build/%/CMakeCache.txt: | deps
	cmake --preset $* >/dev/null

build-%: build/%/CMakeCache.txt
	cmake --build --preset $* -j $(JOBS)

# The pattern and sample generators of the native build: the Windows and fuzz
# builds run them from there, so they are built before those are configured.
tools: build/native/CMakeCache.txt
	cmake --build --preset tools -j $(JOBS)
build/win32/CMakeCache.txt build/win64/CMakeCache.txt build/fuzz/CMakeCache.txt: | tools
build-win32 build-win64 build-fuzz: tools

# The static codec libraries of the Windows builds, from Debian's sources;
# built once per tree, a later run finds them made and does nothing.
codec-libs: deps
	@scripts/build-codec-libs
build/win32/CMakeCache.txt build/win64/CMakeCache.txt: | codec-libs
build-win32 build-win64: codec-libs

build: deps build-native build-win32 build-win64

demo: deps build-win64
	@mkdir -p out
	$(WINE) -- wine build/win64/bin/zqhost.exe apply build/win64/share/sample.png out/demo.png \
	    --settings build/win64/demo-settings
	@echo "wrote out/demo.png"

test-native: deps build-native build-native-asan
	ctest --preset native -j $(JOBS)
	ctest --preset native-asan -j $(JOBS)

# Each fuzz target once over its seed corpus and its committed findings.
test-fuzz: deps build-fuzz
	ctest --preset fuzz -j $(JOBS)

# A Wine program now and then ends before it has run, on a busy machine; such
# a test is run once more, and named at the end when it passed only on that
# second run. A test that fails on its own fails twice.
WINE_RETRIED = build/wine-retried.txt
WINE_CTEST = scripts/ctest-retrying $(WINE_RETRIED)
# The cross-check runs the native zqhost beside zqhost.exe.
test-wine: deps build-native build-win32 build-win64
	@rm -f $(WINE_RETRIED)
	$(WINE) --depth 24 -- sh -c '$(WINE_CTEST) --preset win32 && $(WINE_CTEST) --preset win64'
	$(WINE) --depth 16 -- sh -c '$(WINE_CTEST) --preset win32 -L display && $(WINE_CTEST) --preset win64 -L display'
	@scripts/ctest-retrying --report $(WINE_RETRIED)

test: test-native test-fuzz test-wine

# Timed fuzzing; a finding is left in build/fuzz/findings/.
FUZZ_SECONDS ?= 60
fuzz: deps build-fuzz
	fuzz/run-fuzzers build/fuzz $(FUZZ_SECONDS)

screenshots: deps build-native build-win32 build-win64
	scripts/screenshots

# Only what the zips hold is built; VERSION is project()'s in CMakeLists.txt.
dist: deps build/win32/CMakeCache.txt build/win64/CMakeCache.txt tools codec-libs
	rm -f dist/zq_mesh-*.zip
	cmake --build --preset win32 -j $(JOBS) --target dist
	cmake --build --preset win64 -j $(JOBS) --target dist

# The library's runs are those of libzq_mesh.so as "make install" installs
# it (stripped), loaded as a host loads it.
BENCH_INSTALLED = build/bench/installed
bench: deps build-win64 build-bench
	build/bench/bin/filter_bench
	rm -rf $(BENCH_INSTALLED)
	cmake --install build/bench --prefix "$(CURDIR)/$(BENCH_INSTALLED)" --strip >/dev/null
	ZQ_MESH_LIBRARY=$(BENCH_INSTALLED)/lib/zq_mesh/libzq_mesh.so build/bench/bin/filter_bench \
	    --benchmark_filter='^filter/8192x8192/'
	build/bench/bin/png_bench
	bench/gimp_bench.sh build/bench
	$(WINE) --depth 24 -- sh -c 'bench/whole_process.sh build/win64 build/bench && \
	    bench/batch.sh build/bench build/win64 && wine build/win64/bin/paint_timing.exe'
	$(WINE) --depth 16 -- wine build/win64/bin/paint_timing.exe

# The native edition. Only what is installed is built; PREFIX/lib/zq_mesh/
# is the library's own folder, which zqhost finds from its bin/.
PREFIX ?= /usr/local
.PHONY: install deb install-files
install-files: deps build/native/CMakeCache.txt
	cmake --build --preset native -j $(JOBS) --target zq_install_files

install: install-files
	DESTDIR="$(DESTDIR)" cmake --install build/native --prefix "$(PREFIX)" --strip

deb: install-files
	rm -f dist/zq-mesh_*.deb
	packaging/build-deb build/native dist

clean:
	rm -rf build out dist
