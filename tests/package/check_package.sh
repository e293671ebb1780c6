#!/usr/bin/env bash
# Builds the Debian package of a build tree and tries it out as a site would,
# without installing it: unpacked into a folder of its own, its programs build
# a demo plan and plan it with nothing but the system's run-time libraries;
# its manual pages render without warnings, its systemd units pass
# systemd-analyze, and lintian finds nothing to report.
#
#   tests/package/check_package.sh BUILD_DIR SOURCE_DIR
#
# Needs dpkg-dev, file, man-db, systemd and lintian (scripts/lib.sh lists
# them). With STAFFOMAT_KEEP_TEST_DB set the work folder stays.
set -euo pipefail

build="$(cd "$1" && pwd)"
src="$(cd "$2" && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/staffomat-package.XXXXXX")"
if [ -n "${STAFFOMAT_KEEP_TEST_DB-}" ]; then
    echo "work folder kept: $work"
else
    trap 'rm -rf "$work"' EXIT
fi

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
step() { echo "== $*"; }

# The unpacked programs run with a bare environment: no library path, nothing
# of the caller's settings.
run=(env -i PATH=/usr/bin:/bin HOME="$work" LANG=C.UTF-8)

step "building the package"
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    exit 1
fi
debs=("$work"/out/staffomat_*.deb)
if [ "${#debs[@]}" -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    echo "FAIL: cpack wrote no single staffomat_*.deb:" >&2
    ls "$work/out" >&2
    exit 1
fi
deb="${debs[0]}"
echo "   $(basename "$deb")"

step "control fields"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = staffomat ] || fail "package name $(field Package)"
version="$(dpkg-parsechangelog -l "$src/packaging/changelog" -S Version)"
[ "$(field Version)" = "$version" ] ||
    fail "package version $(field Version), but the changelog's latest entry is $version"
depends="$(field Depends)"
echo "   Depends: $depends"
# Every library the programs link comes from a package the package depends on.
multiarch="$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
dpkg-deb -x "$deb" "$work/root"
root="$work/root"
for soname in $(readelf -d "$root/usr/bin/staffomat" "$root/usr/bin/staffomat-admin" |
    sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort -u); do
    owner="$(dpkg-query -S "*/$multiarch/$soname" 2>/dev/null | head -n 1 | cut -d: -f1)"
    if [ -z "$owner" ]; then
        fail "no installed package holds $soname"
    elif ! tr ',|' '\n' <<<"$depends" | awk '{ print $1 }' | grep -qxF "$owner"; then
        fail "Depends lacks $owner (for $soname)"
    fi
done

step "contents"
# Mode, owner and path of every entry ("./usr/bin/x" without the dot).
dpkg-deb -c "$deb" | awk '{ print $1, $2, substr($6, 2) }' >"$work/contents"
expected_files=(
    "-rwxr-xr-x /usr/bin/staffomat"
    "-rwxr-xr-x /usr/bin/staffomat-admin"
    "-rw-r--r-- /usr/share/doc/staffomat/changelog.gz"
    "-rw-r--r-- /usr/share/doc/staffomat/copyright"
    "-rw-r--r-- /usr/share/doc/staffomat/examples/staffomat.service"
    "-rw-r--r-- /usr/share/doc/staffomat/examples/staffomat.timer"
    "-rw-r--r-- /usr/share/man/man1/staffomat-admin.1.gz"
    "-rw-r--r-- /usr/share/man/man1/staffomat.1.gz"
    "-rw-r--r-- /usr/share/staffomat/postgresql.sql"
    "-rw-r--r-- /usr/share/staffomat/sqlite.sql"
)
actual_files="$(awk '$1 !~ /^d/ { print $1, $3 }' "$work/contents" | sort)"
if [ "$actual_files" != "$(printf '%s\n' "${expected_files[@]}" | sort)" ]; then
    fail "files and modes differ from what the package should hold:"
    diff <(printf '%s\n' "${expected_files[@]}" | sort) <(echo "$actual_files") >&2 || true
fi
if awk '$2 != "root/root"' "$work/contents" | grep -q .; then
    fail "entries not owned by root: $(awk '$2 != "root/root"' "$work/contents")"
fi
if awk '$1 ~ /^d/ && $1 != "drwxr-xr-x"' "$work/contents" | grep -q .; then
    fail "folders not 0755: $(awk '$1 ~ /^d/ && $1 != "drwxr-xr-x"' "$work/contents")"
fi

step "programs: stripped, no library path, nothing of the source or build tree"
for prog in staffomat staffomat-admin; do
    bin="$root/usr/bin/$prog"
    if readelf -S "$bin" | grep -Eq '\.symtab|\.debug_'; then fail "$prog is not stripped"; fi
    if readelf -d "$bin" | grep -Eq 'RPATH|RUNPATH'; then fail "$prog carries a library path"; fi
    if grep -qF -e "$src" -e "$build" "$bin"; then
        fail "$prog names a folder of the source or build tree"
    fi
    if "${run[@]}" ldd "$bin" | grep -q 'not found'; then
        fail "$prog misses libraries: $("${run[@]}" ldd "$bin" | grep 'not found')"
    fi
done

step "staffomat-admin --help and demo, staffomat on the demo plan"
if ! "${run[@]}" "$root/usr/bin/staffomat-admin" --help >"$work/help.txt" 2>&1 ||
    ! grep -q '^commands:' "$work/help.txt"; then
    fail "staffomat-admin --help: $(cat "$work/help.txt")"
fi
demo="$work/demo"
if "${run[@]}" "$root/usr/bin/staffomat-admin" demo "$demo" >"$work/demo.txt" 2>&1; then
    cat "$work/demo.txt"
    # The plan period of the demo, from today: "... period 20270104 to 20270131, ...".
    last="$(sed -n 's/.*period [0-9]\{8\} to \([0-9]\{8\}\).*/\1/p' "$work/demo.txt")"
    mkdir "$demo/log"
    # BEGIN 00000000 is today, also should midnight have passed since the demo.
    (cd "$demo" && "${run[@]}" STAFFOMAT_LOG_DIR="$demo/log" "$root/usr/bin/staffomat" \
        staffomat.cfg demo 00000000 "$last" NEU DEMO RUN1 00000 00000 00000 PLAN_OPTIM) ||
        fail "staffomat exited with $?"
    log="$demo/log/staffomat_planung.log"
    if ! grep -q '\*\*\* Programmende Staffomat \*\*\*' "$log" || grep -q -- '-Fehler: Main' "$log"; then
        fail "the planner's run did not end well:"
        cat "$log" >&2 || true
    fi
    "${run[@]}" "$root/usr/bin/staffomat-admin" summary "sqlite3://db=$demo/plan.db" \
        >"$work/summary.txt" 2>&1 || fail "staffomat-admin summary: $(cat "$work/summary.txt")"
    cat "$work/summary.txt"
    rows="$(awk '/^plan rows:/ { print $3 }' "$work/summary.txt")"
    proposals="$(awk '/^re-staffing proposals:/ { print $3 }' "$work/summary.txt")"
    [ "${rows:-0}" -gt 0 ] || fail "the planner wrote no plan rows"
    [ "${proposals:-0}" -gt 0 ] || fail "the optimisation wrote no proposals"
else
    fail "staffomat-admin demo: $(cat "$work/demo.txt")"
fi

step "manual pages"
for page in staffomat staffomat-admin; do
    file="$root/usr/share/man/man1/$page.1.gz"
    # As lintian reads them: every groff warning counts.
    warnings="$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
        man --warnings -E UTF-8 -l -Tutf8 -Z "$file" 2>&1 >/dev/null)" || fail "man -l $page failed"
    [ -z "$warnings" ] || fail "man $page: $warnings"
    MANWIDTH=80 man -l "$file" >"$work/$page.txt" 2>&1 || fail "man -l $page failed"
    grep -q "^       $page - " "$work/$page.txt" || fail "man $page renders no NAME line"
done

step "systemd units"
# Verified where they point at the unpacked planner; the manual pages of
# Documentation= are looked up in the unpacked tree too.
units="$work/units"
mkdir "$units"
for unit in staffomat.service staffomat.timer; do
    sed "s|/usr/bin/|$root/usr/bin/|g" "$root/usr/share/doc/staffomat/examples/$unit" >"$units/$unit"
done
if ! out="$(MANPATH="$root/usr/share/man" systemd-analyze verify \
    "$units/staffomat.service" "$units/staffomat.timer" 2>&1)" || [ -n "$out" ]; then
    fail "systemd-analyze verify: $out"
fi
# 2.0 is the top of what systemd-analyze calls OK.
if ! systemd-analyze security --offline=yes --threshold=20 "$units/staffomat.service" \
    >"$work/security.txt" 2>&1; then
    fail "the service is exposed more than it needs to be: $(tail -n 1 "$work/security.txt")"
fi
tail -n 1 "$work/security.txt"

step "lintian"
# Informational tags count too. spelling-error-in-binary is left out: it
# reads the bytes of machine code as text and finds words there (" whe").
if ! lintian --fail-on error,warning --info --suppress-tags spelling-error-in-binary "$deb" \
    >"$work/lintian.txt" 2>&1 || grep -Eq '^[EWIP]: ' "$work/lintian.txt"; then
    fail "lintian reports:"
    cat "$work/lintian.txt" >&2
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "package checks passed"
