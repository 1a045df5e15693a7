#!/usr/bin/env bash
# The shell completions of completion/, in a folder holding the folders
# "my data", "other", "it's", "-dash", "a:b c", "x=y" and "box.zip", the
# files list.txt and notes.txt, the archives other.tar.gz, SNAP.TAR.ZST and
# r.7z, and kinds/ of a file for each archive name offered and a few that
# are not, with nproc answering 6 (1 on the terminal).  check and explain
# offer folders and archives, run only folders.
#   bash: _gpsum called as bash calls it (COMP_WORDS split at '=' and ':'
#         as bash splits them), COMPREPLY and the compopt options it asked
#         for compared exactly; alone and after the bash-completion package's
#         setup.  Then, on a pseudo-terminal, the line that bash's readline
#         makes of it, quoting and the '/' of a folder included, with the
#         file loaded directly and through bash-completion's loader.
#   zsh:  _gpsum loads through compinit, and the line zsh makes of it.
#   fish: the file parses and complete -C gives each row's completions.
#   all:  the archives of kinds/ that check offers, the same in each shell.
#   completion_test.sh bash|zsh|fish source-dir
# Skipped (status 77) without the shell, or, when all else checks out,
# without python3 for the lines typed on a pseudo-terminal.
set -uo pipefail
shell=$1
source_dir=$(realpath "$2")
command -v "$shell" >/dev/null || {
    echo "skip: no $shell"
    exit 77
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/here" "$work/here/my data" "$work/here/other" "$work/here/it's" "$work/here/-dash" \
    "$work/here/a:b c" "$work/here/x=y"
: >"$work/here/list.txt"
mkdir "$work/here/box.zip" "$work/here/kinds"
for file in notes.txt other.tar.gz SNAP.TAR.ZST r.7z; do : >"$work/here/$file"; done
archive_kinds='a.zip b.tar c.tgz d.tbz e.tbz2 f.txz g.tzst h.7z i.tar.gz j.tar.bz2 k.tar.xz l.tar.zst M.ZIP N.Tar.Gz'
for file in $archive_kinds o.gz p.txt q.tar.lz r.zipx s.7z.001 t.tar.gz.part; do : >"$work/here/kinds/$file"; done
want_kinds=$(for file in $archive_kinds; do echo "kinds/$file"; done | LC_ALL=C sort)
cd "$work/here" || exit 1
failures=0

fail() {
    echo "$*"
    failures=$((failures + 1))
}

# Without python3 nothing is typed on a terminal.
need_python() {
    command -v python3 >/dev/null && return
    [ "$failures" -eq 0 ] || exit 1
    echo "skip: no python3 for the terminal"
    exit 77
}

# The archives of kinds/ that a shell offered, one a line, against those
# that it should.
same_kinds() {
    local got
    got=$(LC_ALL=C sort)
    [ "$got" = "$want_kinds" ] || fail "$shell offers in kinds/:"$'\n'"$got"$'\n'"want:"$'\n'"$want_kinds"
}

# The lines of GPSUM_KEYS typed on a terminal; each answer compared with the
# line of the same number in the expected text.
type_keys() {
    local setup=$1 want=$2 got
    shift 2
    got=$(python3 "$source_dir/tests/type_keys.py" "$work/here" "$setup" "$@") || {
        fail "$shell on a terminal: $got"
        return
    }
    [ "$got" = "$want" ] || fail "$shell on a terminal, typed:"$'\n'"$GPSUM_KEYS"$'\n'"got:"$'\n'"$got"$'\n'"want:"$'\n'"$want"
}

bash_rows() {
    # row WANT COMPOPT WORD...: COMP_WORDS are the words, the last one under
    # the cursor; WANT is COMPREPLY joined by '|'; COMPOPT has f when the
    # completion asked for compopt -o filenames (readline quotes the names
    # and adds a '/' to a folder), n for -o nospace, and is - for neither.
    local compopts
    compopt() {
        case $* in
            '-o filenames') compopts+=f ;;
            '-o nospace') compopts+=n ;;
            *) compopts+="($*)" ;;
        esac
    }
    nproc() { echo 6; }
    row() {
        local want=$1 want_compopt=$2 word got
        shift 2
        COMP_WORDS=("$@")
        COMP_CWORD=$(($# - 1))
        # The line as typed: no blank on either side of a '=' or ':' word.
        COMP_LINE=
        for word in "$@"; do
            [[ -n $COMP_LINE && $word != [=:] && ${COMP_LINE: -1} != [=:] ]] && COMP_LINE+=' '
            COMP_LINE+=$word
        done
        COMP_POINT=${#COMP_LINE}
        COMPREPLY=(unset)
        compopts=''
        _gpsum
        got=$(IFS='|' && echo "${COMPREPLY[*]}")
        compopts=${compopts:--}
        [[ $got == "$want" && $compopts == "$want_compopt" ]] ||
            fail "'$COMP_LINE' gave '$got' $compopts, want '$want' $want_compopt"
    }
    # shellcheck source=/dev/null
    source "$source_dir/completion/gpsum.bash"
    #   want                                          compopt words
    row 'run|check|explain|-h|--help|--version'       -  gpsum ''
    row 'check'                                       -  gpsum ch
    row '-h|--help|--version'                         -  gpsum -
    row ''                                            -  gpsum --help ''
    row 'my data'                                     f  gpsum run my
    row 'my data'                                     f  gpsum run 'my\ d'
    row 'my data'                                     f  gpsum run '"my d'
    row 'my data'                                     f  gpsum run "'my d"
    row "it's"                                        f  gpsum check it
    row "it's"                                        f  gpsum check "it\\'"
    row 'other'                                       f  gpsum run -r -j 2 o
    row 'a:b c'                                       f  gpsum run a
    row 'b c/'                                        fn gpsum run a :
    row 'b c/'                                        fn gpsum run a : b
    row 'y/'                                          fn gpsum check x =
    row 'y/'                                          fn gpsum run --files-from = x =
    row '1|2|4|6'                                     -  gpsum run --jobs =
    row '4'                                           -  gpsum run --jobs = 4
    row '1|2|4|6'                                     -  gpsum run -j ''
    row '1|2|4|6'                                     -  gpsum check --jobs ''
    row '--jobs=1'                                    -  gpsum run --jobs=1
    row 'list.txt'                                    f  gpsum run --files-from = li
    row 'list.txt'                                    f  gpsum check --files-from li
    row '--files-from=list.txt'                       f  gpsum run --files-from=li
    row '-dash|-'                                     f  gpsum run --files-from -
    row '1|2|4|6'                                     -  gpsum run --files-from = list.txt -j ''
    row '--jobs|--json'                               -  gpsum check --j
    row '--jobs'                                      -  gpsum check --jo
    row '--status'                                    -  gpsum check -q --st
    row ''                                            -  gpsum run --st
    row '--replace'                                   -  gpsum run --rep
    row '--json|--follow-symlinks|--help'             -  gpsum explain --
    row ''                                            -  gpsum explain -j
    row 'my data'                                     f  gpsum explain --json my
    row ''                                            -  gpsum explain 'my\ data/' ''
    row '-dash'                                       f  gpsum run -- -
    row '-dash'                                       f  gpsum check -j 2 -- other -
    # check and explain: folders, then archives by their names in any case.
    row 'other|other.tar.gz'                          f  gpsum check o
    row 'other.tar.gz'                                f  gpsum check other.
    row 'SNAP.TAR.ZST'                                f  gpsum check -r S
    row 'SNAP.TAR.ZST'                                f  gpsum explain --json S
    row 'r.7z'                                        f  gpsum explain r
    row 'box.zip'                                     f  gpsum check b
    row ''                                            f  gpsum check n
    row ''                                            f  gpsum check li
    row ''                                            -  gpsum explain other.tar.gz ''
    # run takes no archive.
    row 'other'                                       f  gpsum run o
    row ''                                            f  gpsum run S
    row 'box.zip'                                     f  gpsum run b
}

# The archives bash offers in kinds/.
bash_kinds() {
    compopt() { :; }
    # shellcheck source=/dev/null
    source "$source_dir/completion/gpsum.bash"
    COMP_WORDS=(gpsum check kinds/)
    COMP_CWORD=2
    COMP_LINE='gpsum check kinds/'
    COMP_POINT=${#COMP_LINE}
    _gpsum
    printf '%s\n' "${COMPREPLY[@]}"
}

case $shell in
bash)
    bash_rows
    bash_kinds | same_kinds
    # The same with the bash-completion package's functions defined.
    if [ -f /usr/share/bash-completion/bash_completion ]; then
        (
            # shellcheck source=/dev/null
            source /usr/share/bash-completion/bash_completion
            failures=0
            bash_rows
            exit "$failures"
        ) || fail "the rows above failed after bash-completion's setup"
    fi
    need_python
    cat >"$work/plain.bash" <<EOF
nproc() { echo 1; }
source '$source_dir/completion/gpsum.bash'
bind -x '"\\C-t": printf "<<%s>>\\n" "\$READLINE_LINE"'
EOF
    export GPSUM_KEYS='gpsum ch
gpsum run my
gpsum run "my d
gpsum run it
gpsum run a:
gpsum run x=
gpsum run --jobs=
gpsum run -j 
gpsum run --files-from=li
gpsum check --jo
gpsum explain my\ data/ '
    want='gpsum check 
gpsum run my\ data/
gpsum run "my data"/
gpsum run it\'"'"'s/
gpsum run a:b\ c/
gpsum run x=y/
gpsum run --jobs=1 
gpsum run -j 1 
gpsum run --files-from=list.txt 
gpsum check --jobs 
gpsum explain my\ data/ '
    type_keys "$work/plain.bash" "$want" bash --norc --noprofile -i
    # Found by bash-completion's loader under the name it is installed as.
    if [ -f /usr/share/bash-completion/bash_completion ]; then
        mkdir -p "$work/data/bash-completion/completions"
        cp "$source_dir/completion/gpsum.bash" "$work/data/bash-completion/completions/gpsum"
        cat >"$work/loader.bash" <<EOF
nproc() { echo 1; }
XDG_DATA_HOME='$work/data'
source /usr/share/bash-completion/bash_completion
bind -x '"\\C-t": printf "<<%s>>\\n" "\$READLINE_LINE"'
EOF
        type_keys "$work/loader.bash" "$want" bash --norc --noprofile -i
    fi
    ;;
zsh)
    zsh -n "$source_dir/completion/_gpsum" || fail "zsh -n: _gpsum does not parse"
    mkdir "$work/functions"
    cp "$source_dir/completion/_gpsum" "$work/functions/"
    got=$(zsh -f -c 'fpath=("$1" $fpath); autoload -U compinit; compinit -u -D
        print -r -- $_comps[gpsum]; autoload +X _gpsum && print loaded' zsh "$work/functions" 2>&1)
    [ "$got" = $'_gpsum\nloaded' ] || fail "compinit: '$got', want _gpsum for gpsum, loaded"
    # The pattern of the archives, over kinds/, as _files matches it.
    archives=$(sed -n "s/^local archives='\(.*\)'\$/\1/p" "$source_dir/completion/_gpsum")
    [ -n "$archives" ] || fail "_gpsum: no local archives='...' line"
    zsh -f -c 'setopt extended_glob null_glob; print -rl -- kinds/${~1}' zsh "$archives" | same_kinds
    need_python
    cat >"$work/setup.zsh" <<EOF
fpath=('$work/functions' \$fpath)
autoload -U compinit
compinit -u -D
nproc() { echo 1 }
show-buffer() { print -r -- "<<\$BUFFER>>" }
zle -N show-buffer
bindkey '^T' show-buffer
EOF
    export GPSUM_KEYS='gpsum ch
gpsum run my
gpsum run my\ d
gpsum run "my d
gpsum run a:
gpsum explain my\ data/ o
gpsum run --jobs=
gpsum run -j 
gpsum check --files-from=li
gpsum run --files-from li
gpsum check --jo
gpsum check --st
gpsum run --st
gpsum explain --r
gpsum run -- --j
gpsum check SN
gpsum run SN
gpsum explain r.
gpsum check no
gpsum check bo
gpsum run ot'
    want='gpsum check 
gpsum run my\ data/
gpsum run my\ data/
gpsum run "my data/
gpsum run a:b\ c/
gpsum explain my\ data/ o
gpsum run --jobs=1 
gpsum run -j 1 
gpsum check --files-from=list.txt 
gpsum run --files-from list.txt 
gpsum check --jobs=
gpsum check --status 
gpsum run --st
gpsum explain --r
gpsum run -- --j
gpsum check SNAP.TAR.ZST 
gpsum run SN
gpsum explain r.7z 
gpsum check no
gpsum check box.zip/
gpsum run other/'
    type_keys "$work/setup.zsh" "$want" zsh -f -i
    ;;
fish)
    fish --no-config -n "$source_dir/completion/gpsum.fish" || fail "fish -n: gpsum.fish does not parse"
    export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
    # rows: the line, then its completions as complete -C gives them.
    fish_row() {
        local got
        got=$(fish --no-config -c 'function nproc; echo 6; end; source $argv[1]; complete -C$argv[2]' \
            "$source_dir/completion/gpsum.fish" "$1" 2>&1)
        [ "$got" = "$2" ] || fail "fish: '$1' gave"$'\n'"$got"$'\n'"want"$'\n'"$2"
    }
    fish_row 'gpsum ' $'check\tcompare each folder\'s result with its izvads.txt
explain\tshow how a folder\'s result arises
run\twrite izvads.txt in each folder'
    fish_row 'gpsum check --j' $'--jobs\twork on N folders at once\n--json\tone JSON object per folder on standard output'
    fish_row 'gpsum check --st' $'--status\tprint nothing; the exit status tells'
    fish_row 'gpsum run --st' ''
    fish_row 'gpsum explain --' $'--follow-symlinks\tfollow a link ievads.txt or izvads.txt to a regular file
--help\tdisplay help and exit
--json\tone JSON object per folder on standard output'
    fish_row 'gpsum run my' $'my data/\tDirectory'
    fish_row 'gpsum run --jobs=' $'--jobs=1\twork on N folders at once
--jobs=2\twork on N folders at once
--jobs=4\twork on N folders at once
--jobs=6\twork on N folders at once'
    fish_row 'gpsum check -j ' $'1\twork on N folders at once
2\twork on N folders at once
4\twork on N folders at once
6\twork on N folders at once'
    fish_row 'gpsum run --files-from=li' '--files-from=list.txt'
    fish_row 'gpsum check --files-from li' 'list.txt'
    fish_row 'gpsum check o' $'other.tar.gz\tArchive\nother/\tDirectory'
    fish_row 'gpsum explain r' $'r.7z\tArchive'
    fish_row 'gpsum check -q S' $'SNAP.TAR.ZST\tArchive'
    fish_row 'gpsum check b' $'box.zip/\tDirectory'
    fish_row 'gpsum check n' ''
    fish_row 'gpsum run o' $'other/\tDirectory'
    fish_row 'gpsum run S' ''
    fish --no-config -c 'source $argv[1]; complete -C"gpsum check kinds/"' "$source_dir/completion/gpsum.fish" |
        sed 's/\tArchive$//' | same_kinds
    ;;
*)
    echo "completion_test.sh: no shell '$shell'"
    exit 2
    ;;
esac

[ "$failures" -eq 0 ] && echo "$shell completion: every row checks out"
[ "$failures" -eq 0 ]
