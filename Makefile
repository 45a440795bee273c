# Two entry points for a fresh Debian 12 machine:
#   make run   installs what is missing, builds, and runs the program
#   make test  installs what is missing, builds, and runs the tests
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: run test bench build configure clean

configure:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j$(JOBS)

run:
	scripts/install-deps.sh run
	$(MAKE) build
	scripts/run.sh $(BUILD)/stage/meterview

test:
	scripts/install-deps.sh test
	$(MAKE) build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS)

clean:
	rm -rf $(BUILD)
