# bash completion for gpsum
_gpsum() {
    local cur prev mode
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    mode=${COMP_WORDS[1]}
    if [ "$COMP_CWORD" -eq 1 ]; then
        COMPREPLY=($(compgen -W 'run check explain --help --version' -- "$cur"))
        return
    fi
    case $prev in
        -j|--jobs) COMPREPLY=($(compgen -W "1 2 4 8 $(nproc 2>/dev/null)" -- "$cur")); return ;;
        --files-from) COMPREPLY=($(compgen -f -- "$cur")); return ;;
    esac
    if [[ $cur == -* ]]; then
        case $mode in
            run) COMPREPLY=($(compgen -W '-j --jobs --files-from -0 --null -r --recursive --json --follow-symlinks --replace --progress --no-progress --help' -- "$cur")) ;;
            check) COMPREPLY=($(compgen -W '-j --jobs --files-from -0 --null -r --recursive --json -q --quiet --status --follow-symlinks --progress --no-progress --help' -- "$cur")) ;;
            explain) COMPREPLY=($(compgen -W '--json --follow-symlinks --help' -- "$cur")) ;;
        esac
        return
    fi
    COMPREPLY=($(compgen -d -- "$cur"))
}
complete -F _gpsum gpsum
