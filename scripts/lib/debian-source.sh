# Fetches a Debian source package by name and version through apt, and checks
# every one of its files against SHA-256 digests pinned by the caller before
# anything may unpack them. Sourced by the scripts that build third-party
# code from Debian's sources:
#
#   source "$root/scripts/lib/debian-source.sh"
#   debian_source_fetch lame 3.100-6 "$root/.cache/debian-source/lame_3.100-6" \
#       lame_3.100-6.dsc=6a40...073b \
#       lame_3.100.orig.tar.gz=ddfe...da1e \
#       lame_3.100-6.debian.tar.xz=35c6...574c
#
# Leaves exactly the files named in FOLDER. A file already there is checked
# again on every call (the cache is outside git's eye) and the package is
# fetched only when one is missing; a download that brings a file not named,
# or one whose digest differs, is refused and nothing of it is kept.
#
# apt needs a source entry, and the machine's lists have binary entries only.
# The entry is derived at run time from the machine's own Debian entries
# (those of its release's suites, in /etc/apt/sources.list and
# /etc/apt/sources.list.d/*.list and *.sources) with their type changed to
# source, so no server is named here and the machine's choice of mirror holds.
# apt reads that private list into private index folders; the machine's own
# lists and caches stay untouched. apt checks the index against the release's
# signature as for binary packages; the pinned digests then tie the build to
# these very bytes whatever the index says.

# Prints the machine's Debian entries as source entries (deb822 form).
debian_source_entries() {
    local codename
    codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
    if [ -z "$codename" ]; then
        echo "debian-source: /etc/os-release names no release" >&2
        return 1
    fi
    local files=() file
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
        /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] && files+=("$file")
    done
    [ ${#files[@]} -gt 0 ] || return 0
    python3 - "$codename" "${files[@]}" <<'EOF'
import re, sys

codename, paths = sys.argv[1], sys.argv[2:]

def of_release(suites):
    return any(s == codename or s.startswith(codename + "-") for s in suites)

def one_line(text):
    # deb [options] URI SUITE COMPONENT...
    for line in text.splitlines():
        line = line.split("#", 1)[0].strip()
        m = re.match(r"^deb\s+(?:\[([^\]]*)\]\s+)?(\S+)\s+(\S+)\s+(.*)$", line)
        if not m or not of_release([m.group(3)]):
            continue
        stanza = {"URIs": m.group(2), "Suites": m.group(3), "Components": m.group(4)}
        for option in (m.group(1) or "").split():
            name, _, value = option.partition("=")
            key = {"signed-by": "Signed-By", "arch": "Architectures"}.get(name)
            if key:
                stanza[key] = value
        yield stanza

def deb822(text):
    for block in re.split(r"\n\s*\n", text):
        stanza, key = {}, None
        for line in block.splitlines():
            if line.startswith("#"):
                continue
            if line[:1] in (" ", "\t") and key:
                stanza[key] += "\n" + line
                continue
            key, _, value = line.partition(":")
            key = key.strip()
            stanza[key] = value.strip()
        if "deb" not in stanza.get("Types", "").split():
            continue
        if stanza.get("Enabled", "yes").lower() == "no":
            continue
        if not of_release(stanza.get("Suites", "").split()):
            continue
        yield stanza

entries = []
for path in paths:
    text = open(path, encoding="utf-8").read()
    entries += list(deb822(text) if path.endswith(".sources") else one_line(text))
for stanza in entries:
    stanza.pop("Architectures", None)
    stanza = {**stanza, "Types": "deb-src"}
    print("\n".join(f"{k}: {v}" for k, v in stanza.items()) + "\n")
EOF
}

# debian_source_fetch PACKAGE VERSION FOLDER FILE=SHA256 ...
debian_source_fetch() {
    local package="$1" version="$2" folder="$3"
    shift 3
    if [ $# -eq 0 ]; then
        echo "debian-source: no pinned files for $package $version" >&2
        return 1
    fi
    local pin missing=0
    for pin in "$@"; do
        [ -f "$folder/${pin%%=*}" ] || missing=1
    done
    if [ "$missing" = 1 ]; then
        _debian_source_download "$package" "$version" "$folder" "$@" || return 1
    fi
    _debian_source_verify "$folder" "$@" ||
        { echo "  remove $folder to fetch $package $version again" >&2; return 1; }
}

# Checks each pinned file in FOLDER; with --only, also that nothing else is there.
_debian_source_verify() {
    local only=0
    if [ "$1" = --only ]; then
        only=1
        shift
    fi
    local folder="$1" pin name digest actual
    shift
    for pin in "$@"; do
        name="${pin%%=*}" digest="${pin#*=}"
        if [ ! -f "$folder/$name" ]; then
            echo "debian-source: $name is missing" >&2
            return 1
        fi
        actual="$(sha256sum "$folder/$name" | cut -d' ' -f1)"
        if [ "$actual" != "$digest" ]; then
            echo "debian-source: $folder/$name does not match its pinned digest" >&2
            echo "  sha256 $actual (expected $digest)" >&2
            return 1
        fi
    done
    if [ "$only" = 1 ]; then
        for name in "$folder"/*; do
            [ -e "$name" ] || continue
            name="${name##*/}"
            if ! printf '%s\n' "${@%%=*}" | grep -q -F -x -e "$name"; then
                echo "debian-source: the download brought $name, which has no pinned digest" >&2
                return 1
            fi
        done
    fi
}

# In a subshell of its own, so that its clean-up trap is its own too.
_debian_source_download() (
    package="$1" version="$2" folder="$3"
    shift 3
    echo "debian-source: fetching $package $version"
    mkdir -p "$(dirname "$folder")"
    work="$(mktemp -d "$(dirname "$folder")/fetch.XXXXXX")"
    # shellcheck disable=SC2064 # the folder is fixed now
    trap "rm -rf '$work'" EXIT
    mkdir -p "$work/lists/partial" "$work/files"
    debian_source_entries >"$work/debian.sources" || exit 1
    if [ ! -s "$work/debian.sources" ]; then
        echo "debian-source: the machine's apt sources have no Debian entry to derive a source entry from" >&2
        exit 1
    fi
    apt=(apt-get -q -o "Dir::Etc::SourceList=$work/debian.sources"
        -o Dir::Etc::SourceParts=/dev/null -o "Dir::State::Lists=$work/lists"
        -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache=)
    # apt downloads as its own user where it can: let it write there.
    if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then
        chown _apt "$work/lists/partial" "$work/files"
    fi
    "${apt[@]}" update >"$work/update.log" 2>&1 ||
        { tail -20 "$work/update.log" >&2; exit 1; }
    (cd "$work/files" && "${apt[@]}" source --download-only "$package=$version") \
        >"$work/source.log" 2>&1 || { tail -20 "$work/source.log" >&2; exit 1; }
    _debian_source_verify --only "$work/files" "$@" || exit 1
    chown -R "$(id -u):$(id -g)" "$work/files"
    rm -rf "$folder"
    mv "$work/files" "$folder"
)
