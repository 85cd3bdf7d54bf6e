# The user's commands. Each first installs what is missing (scripts/setup-deps).
#   make demo         the filter over the shipped sample image -> out/demo.png
#   make test         every test: native (plain and sanitized), then Windows 32/64 under Wine
#   make screenshots  the dialogs under Xvfb -> out/screens/*.png
JOBS ?= $(shell nproc)
WINE = scripts/with-wine
WIN_PRESETS = win32 win64

.PHONY: all deps build demo test test-native test-wine screenshots clean

all: build

deps:
	@scripts/setup-deps

build/%/CMakeCache.txt: | deps
	cmake --preset $* >/dev/null

build-%: build/%/CMakeCache.txt
	cmake --build --preset $* -j $(JOBS)

build: deps build-native build-win32 build-win64

demo: deps build-win64
	@mkdir -p out
	$(WINE) -- wine build/win64/bin/zqhost.exe apply build/win64/share/sample.png out/demo.png \
	    --settings build/win64/demo-settings
	@echo "wrote out/demo.png"

test-native: deps build-native build-native-asan
	ctest --preset native -j $(JOBS)
	ctest --preset native-asan -j $(JOBS)

test-wine: deps build-win32 build-win64
	$(WINE) --depth 24 -- sh -c 'ctest --preset win32 && ctest --preset win64'
	$(WINE) --depth 16 -- sh -c 'ctest --preset win32 -L display && ctest --preset win64 -L display'

test: test-native test-wine

screenshots: deps build-win32 build-win64
	scripts/screenshots

clean:
	rm -rf build out dist
