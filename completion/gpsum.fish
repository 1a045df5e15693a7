# fish completion for gpsum: the modes at the first word, then the options of
# the mode typed (src/cli/options.cpp takes these and no others) and folders:
# for check and explain also archives, by their names' endings (gpsum tells
# them by their content, which a completion does not open).

# Numbers for -j: the powers of two below the processor count, and the count.
function __gpsum_jobs
    set -l n (nproc 2>/dev/null)
    string match -qr '^[1-9][0-9]*$' -- "$n"; or set n 1
    test $n -gt 1024; and set n 1024
    set -l k 1
    while test $k -lt $n
        echo $k
        set k (math $k \* 2)
    end
    echo $n
end

# Folders, then the archives that are no folder, for the word typed so far:
# zip, tar (plain, gzip, bzip2, xz, zstd), 7z, in any case.
function __gpsum_folders_and_archives
    set -l word (commandline -ct)
    __fish_complete_directories $word
    for file in $word*
        test -f $file; or continue
        string match -qir '\.(zip|tar|tgz|tbz|tbz2|txz|tzst|7z|tar\.(gz|bz2|xz|zst))$' -- $file
        and printf '%s\tArchive\n' $file
    end
end

set -l modes run check explain
complete -c gpsum -f
complete -c gpsum -n "not __fish_seen_subcommand_from $modes" -a run -d 'write izvads.txt in each folder'
complete -c gpsum -n "not __fish_seen_subcommand_from $modes" -a check -d "compare each folder's result with its izvads.txt"
complete -c gpsum -n "not __fish_seen_subcommand_from $modes" -a explain -d "show how a folder's result arises"
complete -c gpsum -n "not __fish_seen_subcommand_from $modes" -l version -d 'output version information and exit'
complete -c gpsum -s h -l help -d 'display help and exit'

# run writes, and takes no archive.
complete -c gpsum -n '__fish_seen_subcommand_from run' -a '(__fish_complete_directories)'
complete -c gpsum -n '__fish_seen_subcommand_from check explain' -a '(__gpsum_folders_and_archives)'
complete -c gpsum -n "__fish_seen_subcommand_from $modes" -l json -d 'one JSON object per folder on standard output'
complete -c gpsum -n "__fish_seen_subcommand_from $modes" -l follow-symlinks -d 'follow a link ievads.txt or izvads.txt to a regular file'

complete -c gpsum -n '__fish_seen_subcommand_from run check' -s j -l jobs -x -a '(__gpsum_jobs)' -d 'work on N folders at once'
complete -c gpsum -n '__fish_seen_subcommand_from run check' -l files-from -r -F -d 'read the folders from FILE (- for standard input)'
complete -c gpsum -n '__fish_seen_subcommand_from run check' -s 0 -l null -d 'entries of the list end in NUL'
complete -c gpsum -n '__fish_seen_subcommand_from run check' -s r -l recursive -d 'take every folder under each FOLDER'
complete -c gpsum -n '__fish_seen_subcommand_from run check' -l progress -d 'show folders done, rate and time left'
complete -c gpsum -n '__fish_seen_subcommand_from run check' -l no-progress -d 'show no progress line'
complete -c gpsum -n '__fish_seen_subcommand_from run' -l replace -d 'write izvads.txt through a temporary file renamed over it'
complete -c gpsum -n '__fish_seen_subcommand_from check' -s q -l quiet -d 'print only the folders that failed'
complete -c gpsum -n '__fish_seen_subcommand_from check' -l status -d 'print nothing; the exit status tells'
complete -c gpsum -n '__fish_seen_subcommand_from check' -l archives -d 'with -r, check the archives the walk meets'
