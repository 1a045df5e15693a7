# The Debian packages the scripts need, installed where they are missing.
# Sourced by the other scripts.

# The packages named, each with SUFFIX (":i386", or ""), that are not
# installed: one a line.
gpsum_missing_packages() {
    local suffix=$1
    shift
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package$suffix" 2>/dev/null | grep -q 'install ok installed' ||
            echo "$package$suffix"
    done
}

# Installs the Debian packages named as arguments that are not installed yet.
gpsum_need_packages() {
    local missing=()
    mapfile -t missing < <(gpsum_missing_packages "" "$@")
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# Installs the Debian packages named after ARCH for that foreign
# architecture (i386, arm64) through multiarch, adding the architecture to
# dpkg first.  Best effort: a build whose packages are missing is made
# without what they give, so this never fails the caller.  Nothing is
# installed if apt would remove a package to do it, and an architecture
# added here for nothing is taken out again, so that apt's later runs do
# not depend on it.
gpsum_need_foreign_packages() {
    local arch=$1
    shift
    local missing=()
    mapfile -t missing < <(gpsum_missing_packages ":$arch" "$@")
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "installing for $arch: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    local added=""
    local foreign
    foreign=$(dpkg --print-foreign-architectures)
    if ! grep -qx "$arch" <<<"$foreign"; then
        $sudo dpkg --add-architecture "$arch" && added=yes
    fi
    local plan
    if $sudo apt-get update -qq &&
        plan=$(apt-get install -s --no-install-recommends "${missing[@]}" 2>&1) &&
        ! grep -q '^Remv ' <<<"$plan" &&
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
            -o DPkg::Lock::Timeout=120 "${missing[@]}" >/dev/null; then
        return 0
    fi
    grep '^Remv \|^E: ' <<<"${plan-}" || true
    echo "not installed for $arch: ${missing[*]}; that build goes without them"
    # dpkg keeps an architecture that packages of it still use.
    if [ -n "$added" ] && $sudo dpkg --remove-architecture "$arch" 2>/dev/null; then
        $sudo apt-get update -qq || true
    fi
    return 0
}
