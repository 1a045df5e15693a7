# bash completion for gpsum: the modes at the first word, then the options of
# the mode typed (src/cli/options.cpp takes these and no others) and folders:
# for check and explain also archives, by their names' endings (gpsum tells
# them by their content, which a completion does not open).
# Plain bash 4: none of the bash-completion package's helpers are needed.
#
# Folders and files are completed with compopt -o filenames, so COMPREPLY
# holds plain names ("my data") and readline quotes what it inserts
# (my\ data, or "my data inside a quote) and adds a '/' to a folder, with no
# space after it.

_gpsum_options_run='-j --jobs --files-from -0 --null -r --recursive --json --follow-symlinks --replace
    --progress --no-progress -h --help'
_gpsum_options_check='-j --jobs --files-from -0 --null -r --recursive --json -q --quiet --status
    --archives --follow-symlinks --progress --no-progress -h --help'
_gpsum_options_explain='--json --follow-symlinks -h --help'
# The archives offered, in any case: zip, tar (plain, gzip, bzip2, xz, zstd), 7z.
_gpsum_archive_names='\.(zip|tar|tgz|tbz|tbz2|txz|tzst|7z|tar\.(gz|bz2|xz|zst))$'

# The word as the shell will pass it: quotes and backslashes removed, so that
# compgen sees the name typed so far (my\ d and "my d both become my d).
_gpsum_dequote() {
    local word=$1 out='' quote='' c i
    for ((i = 0; i < ${#word}; i++)); do
        c=${word:i:1}
        if [[ $quote == "'" ]]; then
            if [[ $c == "'" ]]; then quote=''; else out+=$c; fi
        elif [[ $c == \\ ]]; then
            i=$((i + 1))
            c=${word:i:1}
            # Inside double quotes a backslash escapes only $ ` " \ .
            if [[ $quote == '"' && $c != [\$\`\"\\] ]]; then out+=\\; fi
            out+=$c
        elif [[ $c == '"' && $quote == '"' ]]; then
            quote=''
        elif [[ -z $quote && ($c == "'" || $c == '"') ]]; then
            quote=$c
        else
            out+=$c
        fi
    done
    printf -v "$2" %s "$out"
}

# COMPREPLY from compgen's lines, one candidate a line, blanks kept.
_gpsum_reply() {
    mapfile -t COMPREPLY < <(compgen "$@")
}

# Folders, then the archives that are no folder, for the name typed so far.
_gpsum_folders_and_archives() {
    local file
    _gpsum_reply -d -- "$1"
    while IFS= read -r file; do
        [[ ! -d $file && ${file,,} =~ $_gpsum_archive_names ]] && COMPREPLY+=("$file")
    done < <(compgen -f -- "$1")
}

# Numbers for -j: the powers of two below the processor count, and the count.
_gpsum_jobs() {
    local n k=1 list=''
    n=$(nproc 2>/dev/null || getconf _NPROCESSORS_ONLN 2>/dev/null)
    [[ $n =~ ^[0-9]+$ ]] && ((n >= 1)) || n=1
    ((n > 1024)) && n=1024
    while ((k < n)); do
        list+="$k "
        k=$((k * 2))
    done
    _gpsum_reply -W "$list$n" -- "$1"
}

# The words as typed.  bash also splits COMP_WORDS at the characters of
# COMP_WORDBREAKS (--jobs=4 comes as --jobs, = and 4; a:b as a, : and b),
# so pieces with no blank between them in COMP_LINE are joined again.  Sets
# words, cword (the word under the cursor) and kept: the start of that word
# that readline leaves as it is, since it rewrites only the last piece, and
# after a lone '=' or ':' not even that.
_gpsum_words() {
    local line=${COMP_LINE-} breaks=${COMP_WORDBREAKS-$' \t\n"\'><=;|&(:'} pos=0 from k piece c last=''
    words=()
    cword=-1
    kept=''
    for ((k = 0; k <= COMP_CWORD; k++)); do
        piece=${COMP_WORDS[k]-}
        from=$pos
        while [[ ${line:pos:1} == [[:blank:]] || ${line:pos:1} == $'\n' ]]; do
            pos=$((pos + 1))
        done
        if [[ ${line:pos:${#piece}} != "$piece" ]]; then
            line=''  # not the line these words come from: join nothing
        fi
        if ((cword >= 0 && pos == from)) && [[ -n $line ]]; then
            words[cword]+=$piece
        else
            cword=$((cword + 1))
            words[cword]=$piece
            kept=''
            last=''
        fi
        kept+=$last
        last=$piece
        pos=$((pos + ${#piece}))
    done
    # A last piece of break characters alone is kept: readline completes
    # what follows it.
    for ((k = 0; k < ${#last}; k++)); do
        c=${last:k:1}
        [[ $breaks == *"$c"* && $c != [[:space:]] ]] || return 0
    done
    kept+=$last
}

_gpsum() {
    local words cword kept
    _gpsum_words
    local cur=${words[cword]} mode=${words[1]-} value_of='' ended='' folders=0 i=2 options name files='' lead=''
    COMPREPLY=()
    if ((cword <= 1)); then
        _gpsum_reply -W 'run check explain -h --help --version' -- "$cur"
    else
        case $mode in
            run) options=$_gpsum_options_run ;;
            check) options=$_gpsum_options_check ;;
            explain) options=$_gpsum_options_explain ;;
            *) return 0 ;;
        esac
        # The words before the cursor: whether '--' ended the options, how
        # many folders there are, and whether the cursor is on the value of
        # an option given as a word of its own.
        while ((i < cword)); do
            if [[ -n $ended ]]; then
                folders=$((folders + 1))
            else
                case ${words[i]} in
                    --) ended=1 ;;
                    -j | --jobs | --files-from)
                        i=$((i + 1))
                        ((i == cword)) && value_of=${words[i - 1]}
                        ;;
                    -?*) ;;
                    *) folders=$((folders + 1)) ;;
                esac
            fi
            i=$((i + 1))
        done
        if [[ -z $value_of && -z $ended && ($cur == --jobs=* || $cur == --files-from=*) ]]; then
            value_of=${cur%%=*}
            lead=$value_of=
            cur=${cur#*=}
        fi
        case $value_of in
            -j | --jobs)
                _gpsum_jobs "$cur"
                ;;
            --files-from)
                _gpsum_dequote "$cur" name
                compopt -o filenames 2>/dev/null
                files=1
                _gpsum_reply -f -- "$name"
                # '-' reads the list from standard input.
                [[ $cur == - ]] && COMPREPLY+=(-)
                ;;
            *)
                if [[ -z $ended && $cur == -* ]]; then
                    _gpsum_reply -W "$options" -- "$cur"
                elif [[ $mode != explain || $folders -eq 0 ]]; then
                    # explain takes one folder.
                    _gpsum_dequote "$cur" name
                    compopt -o filenames 2>/dev/null
                    files=1
                    # run writes, and takes no archive.
                    if [[ $mode == run ]]; then
                        _gpsum_reply -d -- "$name"
                    else
                        _gpsum_folders_and_archives "$name"
                    fi
                fi
                ;;
        esac
        [[ -n $lead ]] && COMPREPLY=("${COMPREPLY[@]/#/$lead}")
    fi
    # What readline keeps is not part of the candidates.
    if [[ -n $kept ]]; then
        _gpsum_dequote "$kept" name
        # When that is the start of a name (a: of a:b), readline would look
        # for the rest alone (b) to tell a folder: the '/' comes from here.
        if [[ -n $files && ${#name} -gt ${#lead} ]]; then
            for ((i = 0; i < ${#COMPREPLY[@]}; i++)); do
                [[ -d ${COMPREPLY[i]#"$lead"} ]] && COMPREPLY[i]+=/
            done
            compopt -o nospace 2>/dev/null
        fi
        COMPREPLY=("${COMPREPLY[@]#"$name"}")
    fi
    return 0
}
complete -F _gpsum gpsum
