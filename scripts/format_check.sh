#!/usr/bin/env bash
# Checks that every tracked C and C++ file is laid out as .clang-format says; lists
# the files that clang-format would change and exits 1 if there are any.
# Other clang-format versions lay some constructs out differently: the
# layout is the one of Debian's clang-format 14.
#   format_check.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/needs.sh"
gpsum_need_packages clang-format

cd "$top"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.c')
else
    # A source tree without its history: every C and C++ file but the builds'.
    mapfile -t files < <(find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print | sed 's|^\./||' | sort)
fi
changed=()
for file in "${files[@]}"; do
    clang-format --dry-run --Werror "$file" >/dev/null 2>&1 || changed+=("$file")
done
if [ ${#changed[@]} -ne 0 ]; then
    echo "clang-format would change ${#changed[@]} of ${#files[@]} files:"
    printf '    %s\n' "${changed[@]}"
    echo "see the changes with: clang-format --dry-run FILE; apply them with: clang-format -i FILE"
    exit 1
fi
echo "all ${#files[@]} C and C++ files are formatted"
