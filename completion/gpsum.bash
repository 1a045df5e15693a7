# bash completion for gpsum: the modes at the first word, then the options of
# the mode typed (src/cli/options.cpp takes these and no others) and folders.
# Plain bash 4: none of the bash-completion package's helpers are needed.
#
# Folders and files are completed with compopt -o filenames, so COMPREPLY
# holds plain names ("my data") and readline quotes what it inserts
# (my\ data, or "my data inside a quote) and adds a '/' to a folder, with no
# space after it.

_gpsum_options_run='-j --jobs --files-from -0 --null -r --recursive --json --follow-symlinks --replace
    --progress --no-progress -h --help'
_gpsum_options_check='-j --jobs --files-from -0 --null -r --recursive --json -q --quiet --status
    --follow-symlinks --progress --no-progress -h --help'
_gpsum_options_explain='--json --follow-symlinks -h --help'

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

# Numbers for -j: the powers of two below the processor count, and the count.
_gpsum_jobs() {
    local n k=1 list=
    n=$(nproc 2>/dev/null || getconf _NPROCESSORS_ONLN 2>/dev/null)
    [[ $n =~ ^[0-9]+$ ]] && ((n >= 1)) || n=1
    ((n > 1024)) && n=1024
    while ((k < n)); do
        list+="$k "
        k=$((k * 2))
    done
    _gpsum_reply -W "$list$n" -- "$1"
}

_gpsum() {
    local cword=$COMP_CWORD cur=${COMP_WORDS[COMP_CWORD]-} mode=${COMP_WORDS[1]-}
    local value_of='' prefix='' ended='' folders=0 i=2 word options
    COMPREPLY=()
    if ((cword <= 1)); then
        _gpsum_reply -W 'run check explain -h --help --version' -- "$cur"
        return
    fi
    case $mode in
        run) options=$_gpsum_options_run ;;
        check) options=$_gpsum_options_check ;;
        explain) options=$_gpsum_options_explain ;;
        *) return ;;
    esac

    # The words before the cursor: whether '--' ended the options, how many
    # folders there are, and whether the cursor is on the value of an option.
    # With '=' among COMP_WORDBREAKS (bash's default) --jobs=4 comes as the
    # words --jobs, = and 4, and right after the '=' the word under the
    # cursor is the '=' itself, while readline replaces only what follows it.
    while ((i < cword)); do
        word=${COMP_WORDS[i]}
        if [[ -n $ended ]]; then
            folders=$((folders + 1))
        else
            case $word in
                --) ended=1 ;;
                -j | --jobs | --files-from)
                    if [[ $word == --* && ${COMP_WORDS[i + 1]-} == = ]]; then
                        i=$((i + 1))
                        if ((i == cword)); then
                            value_of=$word
                            cur=''
                            break
                        fi
                    fi
                    i=$((i + 1))
                    if ((i == cword)); then
                        value_of=$word
                        break
                    fi
                    ;;
                -?*) ;;
                *) folders=$((folders + 1)) ;;
            esac
        fi
        i=$((i + 1))
    done
    # Without '=' among the word breaks, --jobs=4 is one word.
    if [[ -z $value_of && -z $ended && ($cur == --jobs=* || $cur == --files-from=*) ]]; then
        value_of=${cur%%=*}
        prefix=$value_of=
        cur=${cur#*=}
    fi

    case $value_of in
        -j | --jobs)
            _gpsum_jobs "$cur"
            ;;
        --files-from)
            local name
            _gpsum_dequote "$cur" name
            compopt -o filenames 2>/dev/null
            _gpsum_reply -f -- "$name"
            # '-' reads the list from standard input.
            [[ $cur == - ]] && COMPREPLY+=(-)
            ;;
        *)
            if [[ -z $ended && $cur == -* ]]; then
                _gpsum_reply -W "$options" -- "$cur"
            elif [[ $mode != explain || $folders -eq 0 ]]; then
                # explain takes one folder.
                local name
                _gpsum_dequote "$cur" name
                compopt -o filenames 2>/dev/null
                _gpsum_reply -d -- "$name"
            fi
            ;;
    esac
    if [[ -n $prefix ]]; then
        COMPREPLY=("${COMPREPLY[@]/#/$prefix}")
    fi
    return 0
}
complete -F _gpsum gpsum
