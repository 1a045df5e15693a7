# cmake -DDIR=path -P fresh_dir.cmake: DIR, empty.
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
