# The two commands of the README do everything on a fresh Debian machine:
#   make run    install what is missing, build (Release), start the program
#   make test   install what is missing, build (Debug, sanitizers), run every test
#   make windows-test   cross-build the engine, its tests and the command line for Windows
#                       (MinGW-w64) and run them under Wine
#   make package-check  lintian on the .deb, then install, start and remove it on a clean
#                       Debian 12 (root, the network and minutes: no part of make test)
#   make screenshots    the README's pictures of the window, docs/screenshot-*.png
#   make web    the page: the engine as WebAssembly (emscripten), into web/dist
JOBS ?= $(shell nproc)
SECONDS ?= 60
DEBUG_DIR := build/debug
RELEASE_DIR := build/release
BENCH_DIR := build/bench
FUZZ_DIR := build/fuzz
WINDOWS_DIR := build/windows
WEB_DIR := build/web
# bench-peers: the program to measure (default: $(BENCH_DIR)/bin/dervala), runs per program.
DERVALA ?=
RUNS ?= 11

.PHONY: deps web test run release bench-build bench bench-peers bench-tidy fuzz package package-check \
	screenshots windows-deps windows-test clean

deps:
	@./scripts/install-deps.sh

# emscripten's JavaScript optimiser finds Debian's acorn through NODE_PATH.
web: deps
	NODE_PATH=/usr/share/nodejs emcmake cmake -S web -B $(WEB_DIR) -DCMAKE_BUILD_TYPE=Release
	NODE_PATH=/usr/share/nodejs cmake --build $(WEB_DIR) -j $(JOBS)

# The page's tests in CTest read web/dist.
test: deps web
	cmake -S . -B $(DEBUG_DIR) -DCMAKE_BUILD_TYPE=Debug -DDERVALA_SANITIZE=ON -DDERVALA_TESTS=ON
	cmake --build $(DEBUG_DIR) -j $(JOBS)
	cd $(DEBUG_DIR) && ctest --output-on-failure -j $(JOBS)

release: deps
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DDERVALA_TESTS=OFF
	cmake --build $(RELEASE_DIR) -j $(JOBS)

run: release
	@./scripts/run.sh $(RELEASE_DIR)/bin/dervala

bench-build: deps
	cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DDERVALA_TESTS=OFF -DDERVALA_BENCHMARKS=ON
	cmake --build $(BENCH_DIR) -j $(JOBS)

bench: bench-build
	./scripts/bench.sh $(BENCH_DIR)

# Against GiNaC's ginsh, SymPy and muparser; installs them first (for this target only).
bench-peers:
	@./scripts/install-peer-deps.sh
	$(MAKE) bench-build
	./scripts/bench-peers.sh $(BENCH_DIR) "$(DERVALA)" $(RUNS)

# Tidy derivatives against SymPy's simplify(diff(f)): length, equivalence and speed.
bench-tidy:
	@./scripts/install-peer-deps.sh
	$(MAKE) bench-build
	./scripts/bench-tidy.sh $(BENCH_DIR) "$(DERVALA)" $(RUNS)

fuzz: deps
	cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DDERVALA_FUZZ=ON
	cmake --build $(FUZZ_DIR) -j $(JOBS)
	./scripts/fuzz.sh $(FUZZ_DIR) $(SECONDS)

windows-deps:
	@./scripts/install-windows-deps.sh

windows-test: windows-deps
	cmake -S . -B $(WINDOWS_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DDERVALA_ENGINE_ONLY=ON -DDERVALA_TESTS=ON
	cmake --build $(WINDOWS_DIR) -j $(JOBS)
	@# Wine's server now and then drops a program as it starts ("wine client error:0:
	@# recvmsg: Connection reset by peer") while other tests start programs inside Wine; such
	@# a test gets two more tries, and a fault of its own fails all three.
	cd $(WINDOWS_DIR) && ctest --output-on-failure -j $(JOBS) --repeat until-pass:3

package: release
	cd $(RELEASE_DIR) && cpack -G DEB

package-check: package
	./scripts/package-check.sh

screenshots: release
	./scripts/screenshots.sh $(RELEASE_DIR)/bin/dervala docs

clean:
	rm -rf build
