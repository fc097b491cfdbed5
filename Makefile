# make run  : install what is missing, build, start Kelvora
# make test : install what is missing, build, start the test services, run every test
# make sanitize : the same tests built with AddressSanitizer and UndefinedBehaviorSanitizer
#                 in build-sanitize; any finding fails the test program that met it
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps build run test sanitize bench clean

all: build

deps:
	@bash scripts/install-deps

build: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	cd $(BUILD_DIR) && ./Kelvora

test: build
	bash scripts/run-tests $(BUILD_DIR)

sanitize: deps
	cmake -S . -B $(BUILD_DIR)-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVORA_SANITIZE=ON >/dev/null
	cmake --build $(BUILD_DIR)-sanitize -j $(JOBS)
	bash scripts/run-tests $(BUILD_DIR)-sanitize

bench: deps
	cmake -S . -B $(BUILD_DIR)-bench -DCMAKE_BUILD_TYPE=Release -DKELVORA_BENCH=ON >/dev/null
	cmake --build $(BUILD_DIR)-bench -j $(JOBS)
	bash scripts/run-bench $(BUILD_DIR)-bench

clean:
	rm -rf $(BUILD_DIR) $(BUILD_DIR)-bench $(BUILD_DIR)-sanitize
