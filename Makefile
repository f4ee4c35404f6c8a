# Morvalen: set-up, build, run and test. `make run` and `make test` are the two
# commands a fresh Debian 12 machine needs; both install what is missing first
# and rebuild only what is out of date.
SHELL := /bin/bash
.SHELLFLAGS := -eu -o pipefail -c
.DEFAULT_GOAL := help

ROOT := $(CURDIR)
APP := $(ROOT)/main-app
ENGINE := $(APP)/engine
SERVICE := $(ROOT)/local-service
BUILD := $(ROOT)/build
NATIVE := $(BUILD)/engine-native
WASM := $(BUILD)/engine-wasm
HOSTBUILD := $(BUILD)/host
JOBS ?= $(shell nproc)
export NODE_PATH := /usr/share/nodejs

# Debian packages the build and the tests need (the host adds its own list,
# host/deps.txt, one a line). An entry "package:command,..." also names the
# commands the set-up check of `make test` expects from it.
APT_PACKAGES := cmake:cmake,ctest g++:g++ make:make pkg-config:pkg-config git:git ccache:ccache \
  emscripten:em++,emcmake nlohmann-json3-dev libgtest-dev googletest libbenchmark-dev \
  clang-format:clang-format nodejs:node,npm,npx chromium:chromium poppler-utils:pdftotext \
  libxml2-utils:xmllint python3:python3
HOST_DEPS := $(wildcard host/deps.txt)
ALL_PACKAGES := $(APT_PACKAGES) $(shell cat $(HOST_DEPS) /dev/null | grep -v '^\#')
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

# Compiled objects are reused across builds and clones through ccache (its cache
# lives outside the tree, in ~/.cache/ccache); `make ... CCACHE=` builds without.
# Paths under the clone are hashed relative to it, so another clone of the same
# sources (CI's, a second work tree) finds the objects of the first.
CCACHE ?= ccache
export CCACHE_DEPEND := 1
export CCACHE_BASEDIR := $(ROOT)
CMAKE_LAUNCHER = -DCMAKE_CXX_COMPILER_LAUNCHER=$(CCACHE)
# The engine and its tests compile in batches of sources (a unity build: a cold build takes a
# fraction of the time); `make ... UNITY=OFF` compiles each source alone (quicker rebuilds of one file).
UNITY ?= ON
# CMake's own make gets its -j from us, not from a parallel parent make's job server.
CMAKE_BUILD := env -u MAKEFLAGS -u MFLAGS cmake --build

ENGINE_SOURCES := $(shell find $(ENGINE)/src $(ENGINE)/wasm $(ENGINE)/test $(ENGINE)/bench $(ENGINE)/tools \
  -path $(ENGINE)/bench/node_modules -prune -o -type f -print 2>/dev/null) $(ENGINE)/CMakeLists.txt
FACADE_SOURCES := $(shell find $(ENGINE)/ts/src -type f 2>/dev/null) $(ENGINE)/scripts/build-facade.mjs
APP_SOURCES := $(shell find $(APP) -path $(APP)/node_modules -prune -o -path $(APP)/dist -prune -o \
  -path $(ENGINE) -prune -o -path $(APP)/e2e -prune -o -path $(APP)/.angular -prune -o \
  -name '*.test.ts' -prune -o -type f -print 2>/dev/null) $(FACADE_SOURCES) \
  $(shell find $(ROOT)/shared-assets $(ROOT)/i18n -type f -not -name 'zel-*-config.json' 2>/dev/null)

.PHONY: help deps check build build-tests engine engine-module app host run run-app test lint bench clean test-support e2e-pages

help:
	@echo "make run    install what is missing, build, start the application"
	@echo "make test   install what is missing, build, run every test"
	@echo "make bench  engine benchmarks"

# ---- set-up ------------------------------------------------------------------
$(BUILD)/.apt-stamp: Makefile $(HOST_DEPS)
	@mkdir -p $(BUILD)
	@missing=""; for p in $(foreach e,$(ALL_PACKAGES),$(firstword $(subst :, ,$(e)))); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'ok installed' || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then echo "Installing:$$missing"; \
	  $(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing >/dev/null; fi
	@touch $@

$(APP)/node_modules/.install-stamp: $(APP)/package.json $(APP)/package-lock.json | $(BUILD)/.apt-stamp
	cd $(APP) && npm ci --no-audit --no-fund --loglevel=error
	@touch $@

# The local service's packages; its SQLite module is compiled from the package's sources.
$(SERVICE)/node_modules/.install-stamp: $(SERVICE)/package.json $(SERVICE)/package-lock.json | $(BUILD)/.apt-stamp
	cd $(SERVICE) && npm ci --no-audit --no-fund --loglevel=error
	env -u MAKEFLAGS -u MFLAGS JOBS=$(JOBS) $(SERVICE)/scripts/build-native.sh
	@touch $@

deps: $(BUILD)/.apt-stamp $(APP)/node_modules/.install-stamp $(SERVICE)/node_modules/.install-stamp

# What `make test` needs from the machine, checked before anything is built.
check: | $(BUILD)/.apt-stamp
	@scripts/check-machine.sh $(ALL_PACKAGES)

# ---- engine ------------------------------------------------------------------
# `make run` needs only the WebAssembly module (and the facade over it); the native
# build, the test binaries of both builds and the benchmarks are built for `make test`.
MODULE_SOURCES := $(shell find $(ENGINE)/src $(ENGINE)/wasm -type f 2>/dev/null) $(ENGINE)/CMakeLists.txt

$(WASM)/.module-built: $(MODULE_SOURCES) | $(BUILD)/.apt-stamp
	@echo "=== build engine-module"; started=$$SECONDS; emcmake cmake -S $(ENGINE) -B $(WASM) -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node -DZEL_UNITY=$(UNITY) $(CMAKE_LAUNCHER) >/dev/null && \
	  $(CMAKE_BUILD) $(WASM) -j$(JOBS) --target zel_engine_module && echo "=== build engine-module took $$((SECONDS - started)) s"
	@touch $@

$(WASM)/.built: $(ENGINE_SOURCES) $(WASM)/.module-built
	@echo "=== build engine-wasm tests"; started=$$SECONDS; $(CMAKE_BUILD) $(WASM) -j$(JOBS) && \
	  echo "=== build engine-wasm tests took $$((SECONDS - started)) s"
	@touch $@

$(NATIVE)/.built: $(ENGINE_SOURCES) | $(BUILD)/.apt-stamp
	@echo "=== build engine-native"; started=$$SECONDS; cmake -S $(ENGINE) -B $(NATIVE) -DCMAKE_BUILD_TYPE=Release -DZEL_UNITY=$(UNITY) $(CMAKE_LAUNCHER) >/dev/null && \
	  $(CMAKE_BUILD) $(NATIVE) -j$(JOBS) && echo "=== build engine-native took $$((SECONDS - started)) s"
	@touch $@

$(ENGINE)/dist/index.mjs: $(WASM)/.module-built $(FACADE_SOURCES) $(APP)/node_modules/.install-stamp
	@mkdir -p $(ENGINE)/dist
	cp $(WASM)/zel-engine.mjs $(WASM)/zel-engine.wasm $(ENGINE)/dist/
	cd $(APP) && node engine/scripts/build-facade.mjs

engine-module: $(ENGINE)/dist/index.mjs
engine: $(NATIVE)/.built $(WASM)/.built $(ENGINE)/dist/index.mjs

# ---- web app -----------------------------------------------------------------
# The editions' JSON files are emitted from their typed sources first, and the
# symbol font is cut to the icons the sources name (the kit's style reads it from
# build/icon-font/); the site then gets shared-assets/ (folder 0 and the build
# number's copy) and i18n/.
ICON_FONT := $(BUILD)/icon-font/material-symbols-rounded.woff2
$(APP)/dist/browser/index.html: $(ENGINE)/dist/index.mjs $(APP_SOURCES) $(APP)/node_modules/.install-stamp
	@echo "=== build app"; started=$$SECONDS; \
	node shared-assets/scripts/emit-configs.mjs && \
	node $(APP)/scripts/icon-font.mjs $(ICON_FONT) && \
	cd $(APP) && npx ng build --define global=globalThis --define "ZEL_BUILD_TIME='$$(date -u +%Y-%m-%dT%H:%M:%SZ)'" && \
	node scripts/site-data.mjs dist/browser && echo "=== build app took $$((SECONDS - started)) s"
	@touch $@

app: $(APP)/dist/browser/index.html

# Test-only page driving the storage services in a browser (own output folder, never in dist/).
HARNESS := $(BUILD)/test-support/browser/index.html
$(HARNESS): $(ENGINE)/dist/index.mjs $(APP_SOURCES) $(APP)/node_modules/.install-stamp
	cd $(APP) && npx ng build --configuration test-support
	@touch $@

test-support: $(HARNESS)

# The browser tests' pages of our own (build/e2e-pages/); the script builds those whose sources changed.
e2e-pages: $(ENGINE)/dist/index.mjs $(APP)/node_modules/.install-stamp
	@cd $(APP) && node scripts/e2e-pages.mjs

# ---- desktop host ------------------------------------------------------------
# The program for `make run`; its test binary only for `make test`.
HOST_SOURCES := $(shell find $(ROOT)/host -path $(ROOT)/host/build -prune -o -type f -print 2>/dev/null)
$(HOSTBUILD)/.built: $(HOST_SOURCES) $(APP)/dist/browser/index.html | $(BUILD)/.apt-stamp
	@if [ -f host/CMakeLists.txt ]; then echo "=== build host"; started=$$SECONDS; \
	  cmake -S host -B $(HOSTBUILD) -DCMAKE_BUILD_TYPE=Release -DZEL_WEB_DIST=$(APP)/dist/browser $(CMAKE_LAUNCHER) >/dev/null && \
	  $(CMAKE_BUILD) $(HOSTBUILD) -j$(JOBS) --target morvalen && echo "=== build host took $$((SECONDS - started)) s"; fi
	@mkdir -p $(HOSTBUILD) && touch $@

$(HOSTBUILD)/.tests-built: $(HOSTBUILD)/.built
	@if [ -f host/CMakeLists.txt ]; then echo "=== build host tests"; started=$$SECONDS; \
	  $(CMAKE_BUILD) $(HOSTBUILD) -j$(JOBS) && echo "=== build host tests took $$((SECONDS - started)) s"; fi
	@touch $@

host: $(HOSTBUILD)/.built

# What `make run` starts: the WebAssembly module, the app, the host program, the
# local service. `make test` adds the native engine, every test binary and the test page.
build: deps engine-module app host
build-tests: build $(NATIVE)/.built $(WASM)/.built $(HOSTBUILD)/.tests-built $(HARNESS) e2e-pages

# ---- run ---------------------------------------------------------------------
# The app runs with the local service beside it (127.0.0.1:4310, data on disk);
# stopping the app stops the service.
# The first start overlaps the steps that do not wait for each other: the local service's
# packages and SQLite module, the app's packages and the engine's WebAssembly build.
run:
	@$(MAKE) --no-print-directory -j3 build
	@$(SERVICE)/scripts/with-service.sh $(MAKE) --no-print-directory run-app

# EDITION picks the edition (configuration id): table_soccer (Morvalen), petanque (Boulvia), ...
EDITION ?= table_soccer
run-app:
	@status=2; if [ -x host/scripts/run.sh ]; then \
	  ZEL_SPORT=$(EDITION) ZEL_HOST_BUILD_DIR=$(HOSTBUILD) host/scripts/run.sh $(APP)/dist/browser && status=0 || status=$$?; fi; \
	if [ $$status = 2 ]; then echo "No display for the desktop window: serving the web app instead."; \
	  cd $(APP) && exec node scripts/run-web.mjs dist/browser $${PORT:-4300} $(EDITION); fi; exit $$status

# ---- tests -------------------------------------------------------------------
# `make test SUITE=e2e` (or several: SUITE="unit e2e") runs only those suites; the names
# are those of scripts/test-all.sh: lint engine-native engine-wasm engine-facade
# local-service unit e2e host.
SUITE ?=
test: check build-tests
	@scripts/test-all.sh $(SUITE)

lint: deps
	@scripts/lint.sh

# The npm peers the engine benchmarks compare with (main-app/engine/bench/package.json), for the benchmarks only.
$(BUILD)/.bench-peers-stamp: $(ENGINE)/bench/package.json $(ENGINE)/bench/package-lock.json | $(BUILD)/.apt-stamp
	cd $(ENGINE)/bench && npm ci --no-audit --no-fund --loglevel=error
	@touch $@

# Native Google Benchmark cases, then every Node benchmark script over the
# WebAssembly facade (main-app/engine/bench/*.bench.mjs), then the web app's
# benchmark scripts (main-app/bench/*.bench.mjs, the UI kit's demonstration
# page, opening a stored log and a full synchronisation with the local service
# in headless Chromium), each printing a table, and the desktop host's start under Xvfb.
bench: $(NATIVE)/.built $(ENGINE)/dist/index.mjs $(APP)/dist/browser/index.html $(HARNESS) $(SERVICE)/node_modules/.install-stamp \
  $(BUILD)/.bench-peers-stamp $(HOSTBUILD)/.built
	$(CMAKE_BUILD) $(NATIVE) -j$(JOBS) --target engine_bench bench_core_log
	$(NATIVE)/engine_bench
	@for f in $(ENGINE)/bench/*.bench.mjs; do [ -e "$$f" ] || continue; \
	  echo "== $$(basename $$f) (WebAssembly, Node)"; node --expose-gc "$$f"; done
	@for f in $(APP)/bench/*.bench.mjs; do [ -e "$$f" ] || continue; \
	  echo "== $$(basename $$f) (web app)"; node "$$f"; done
	@echo "== zel-components.bench.mjs (UI kit demonstration page, headless Chromium)"
	@node $(APP)/e2e/zel-components.bench.mjs
	@echo "== open-log.bench.mjs (IndexedDB and WebAssembly, headless Chromium)"
	@node $(APP)/test-support/bench/open-log.bench.mjs
	@echo "== full-sync.bench.mjs (full synchronisation with the local service, headless Chromium)"
	@node $(APP)/test-support/bench/full-sync.bench.mjs
	@echo "== start-bench.sh (the desktop host's start to the usable list, Xvfb)"
	@ZEL_HOST_BUILD_DIR=$(HOSTBUILD) JOBS=$(JOBS) host/scripts/start-bench.sh

clean:
	rm -rf $(BUILD) $(ENGINE)/dist $(APP)/dist
