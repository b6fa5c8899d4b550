#!/usr/bin/env bash
# The build id is read when building: a build after a new commit shows that
# commit without configuring again, and a build without one rewrites nothing.
#
#   build_id_test.sh <source folder>
set -euo pipefail
source_dir=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

project=$scratch/project
mkdir "$project"
cat >"$project/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(BuildIdCheck VERSION 1.2.3 LANGUAGES NONE)
include($source_dir/src/platform/build_info.cmake)
vellomar_build_info(build_info $project/template.in \${CMAKE_BINARY_DIR}/info.txt)
CMAKE
printf '@PROJECT_VERSION@ @VELLOMAR_BUILD_ID@\n' >"$project/template.in"

git_in_project() { git -C "$project" -c user.name=Test -c user.email=test@example.invalid "$@"; }
git_in_project init -q
git_in_project add .
git_in_project commit -q -m first
cmake -S "$project" -B "$scratch/build" >/dev/null
build() { cmake --build "$scratch/build" --target build_info >/dev/null; }
expect() {
  local want="1.2.3 $(git_in_project rev-parse --short HEAD)"
  [ "$(cat "$scratch/build/info.txt")" = "$want" ] || { echo "info says '$(cat "$scratch/build/info.txt")', not '$want'"; exit 1; }
}

build
expect
before=$(stat -c %y "$scratch/build/info.txt")
build
[ "$(stat -c %y "$scratch/build/info.txt")" = "$before" ] || { echo "a build without a new commit rewrote the id"; exit 1; }

git_in_project commit -q --allow-empty -m second
build
expect
echo "build id follows the commit"
