# SPDX-License-Identifier: GPL-3.0-or-later
# The two set-up commands of the README:
#   make run   installs what is missing, builds and starts the program
#   make test  installs what is missing, builds and runs every test
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

# Windows cross build (mingw-w64) and its tests under wine64.
BUILD_WINDOWS ?= build-windows
PACOTES_WINDOWS = g++-mingw-w64-x86-64-posix libz-mingw-w64-dev googletest wine64

.PHONY: all deps build run test bench clean format package windows windows-test

all: build

deps:
	./scripts/instala-dependencias.sh

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/tabulon

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: build
	./bench/executa.sh $(BUILD)

package: build
	./scripts/instala-dependencias.sh dpkg-dev file
	cmake -S . -B $(BUILD) -DTABULON_ENDURECIMENTO=ON
	cmake --build $(BUILD) -j $(JOBS) --target package

windows:
	./scripts/instala-dependencias.sh $(PACOTES_WINDOWS)
	cmake -S . -B $(BUILD_WINDOWS) -G Ninja -DCMAKE_BUILD_TYPE=Release \
		-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
	cmake --build $(BUILD_WINDOWS) -j $(JOBS)

windows-test: windows build
	./scripts/testa-windows.sh $(BUILD_WINDOWS) $(BUILD)

clean:
	rm -rf $(BUILD) $(BUILD_WINDOWS)

format:
	clang-format -i $$(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h') $$(git ls-files -o --exclude-standard 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h')
