#!/bin/sh
# checkexports.sh -- the dynamic interface of built MEX-files.
#
#   checkexports.sh <readelf> [--mexfile <file> | --ifpresent <file>]...
#
# Every file must define exactly two dynamic symbols, the functions
# mexFunction and mexVersion, global and bound to the version node MEX
# (besides the node's own marker symbol, which the linker adds).
# A --mexfile (selvane.mexa64, selvane.mexglx) must exist, be an ELF file of
# its suffix's machine and record libmx, libmex, libmat and libm among its
# needed libraries.  An --ifpresent file (the Octave build, which links
# against Octave's libraries) is checked for its exports only, and only when
# it exists.
set -u
readelf=$1
shift
status=0

fail() {
    echo "FAIL $file: $*" >&2
    status=1
}

exports() {
    # Defined symbols as "type bind name@version"; the version node's marker
    # is an absolute object named after the node.
    defined=$("$readelf" --dyn-syms -W "$file" | awk '
        $1 ~ /^[0-9]+:$/ && $7 != "UND" && !($4 == "OBJECT" && $7 == "ABS" && $8 ~ /^MEX(@@MEX)?$/) {
            print $4, $5, $8
        }' | sort)
    expected="FUNC GLOBAL mexFunction@@MEX
FUNC GLOBAL mexVersion@@MEX"
    if [ "$defined" != "$expected" ]; then
        fail "defined dynamic symbols are not exactly mexFunction@@MEX and mexVersion@@MEX:"
        echo "$defined" | sed 's/^/    /' >&2
    fi
    "$readelf" -V -W "$file" | grep -q 'Name: MEX$' || fail "no version node MEX is defined"
}

machine() {
    case $file in
        *.mexa64) want="ELF64 Advanced Micro Devices X86-64" ;;
        *.mexglx) want="ELF32 Intel 80386" ;;
        *) return ;;
    esac
    header=$("$readelf" -h -W "$file")
    class=$(echo "$header" | sed -n 's/^ *Class: *//p')
    mach=$(echo "$header" | sed -n 's/^ *Machine: *//p')
    [ "$class $mach" = "$want" ] || fail "is $class $mach, not $want"
}

needed() {
    libs=$("$readelf" -d -W "$file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
    for lib in libmx.so libmex.so libmat.so libm.so; do
        echo "$libs" | grep -q "^$lib\(\.[0-9.]*\)\{0,1\}\$" || fail "does not record $lib as needed (has: $(echo $libs))"
    done
}

checked=0
while [ $# -gt 0 ]; do
    kind=$1
    file=$2
    shift 2
    if [ ! -f "$file" ]; then
        [ "$kind" = --ifpresent ] && { echo "skipped $file: not built"; continue; }
        fail "missing"
        continue
    fi
    exports
    if [ "$kind" = --mexfile ]; then
        machine
        needed
    fi
    checked=$((checked + 1))
    echo "checked $file"
done
[ "$checked" -gt 0 ] || { echo "FAIL: no MEX-file to check" >&2; status=1; }
exit $status
