# SPDX-License-Identifier: GPL-3.0-or-later
# The two set-up commands of the README:
#   make run   installs what is missing, builds and starts the program
#   make test  installs what is missing, builds and runs every test
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

# Windows cross build (mingw-w64) and its tests under wine64.
BUILD_WINDOWS ?= build-windows
PACOTES_WINDOWS = g++-mingw-w64-x86-64-posix libz-mingw-w64-dev googletest wine64 fonts-wine fonts-dejavu-core imagemagick
# Qt for Windows: TABULON_QT_MINGW when given, else the shared build beside the repository when
# present, else the cache folder, where scripts/compila-qt-mingw.sh builds it once per machine.
# TABULON_QT_MINGW=nenhum builds the core and the command-line tool alone.
TABULON_CACHE ?= $(or $(XDG_CACHE_HOME),$(HOME)/.cache)/tabulon
QT_MINGW_COMPARTILHADO = ../shared/qt6-mingw/qt
QT_MINGW = $(or $(TABULON_QT_MINGW),$(if $(wildcard $(QT_MINGW_COMPARTILHADO)/lib/cmake/Qt6/qt.toolchain.cmake),$(abspath $(QT_MINGW_COMPARTILHADO))),$(TABULON_CACHE)/qt6-mingw-6.4.2)
# SQLite for Windows: TABULON_SQLITE_MINGW when given ("nenhum": without the database export),
# else Debian's source built once into the cache folder (scripts/compila-sqlite-mingw.sh).
TABULON_SQLITE_MINGW ?=

# Fuzzing (clang's libFuzzer under AddressSanitizer and UBSan), not part of "make test":
#   make fuzz [FUZZ_SEGUNDOS=120] [FUZZ_ALVOS="correcao cli"]
BUILD_FUZZ ?= build-fuzz
FUZZ_SEGUNDOS ?= 120
FUZZ_ALVOS ?=

.PHONY: all deps build run test bench clean format package windows windows-test windows-dist fuzz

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
	TABULON_CACHE="$(TABULON_CACHE)" ./scripts/configura-windows.sh $(BUILD_WINDOWS) "$(QT_MINGW)" "$(TABULON_SQLITE_MINGW)"
	cmake --build $(BUILD_WINDOWS) -j $(JOBS)

windows-test: windows build
	./scripts/testa-windows.sh $(BUILD_WINDOWS) $(BUILD)

windows-dist: windows
	./scripts/instala-dependencias.sh nsis
	./scripts/empacota-windows.sh $(BUILD_WINDOWS)

fuzz:
	./scripts/instala-dependencias.sh clang libclang-rt-14-dev
	cmake -S . -B $(BUILD_FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_CXX_COMPILER=clang++ -DTABULON_FUZZ=ON
	cmake --build $(BUILD_FUZZ) -j $(JOBS)
	./fuzz/executa.sh $(BUILD_FUZZ) $(FUZZ_SEGUNDOS) $(FUZZ_ALVOS)

clean:
	rm -rf $(BUILD) $(BUILD_WINDOWS) $(BUILD_FUZZ)

format:
	clang-format -i $$(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h') $$(git ls-files -o --exclude-standard 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h')
