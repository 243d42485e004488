#!/bin/sh
# The launcher (packaging/tamarel-launcher.in, as configured) in a scratch install: the program
# folder it makes for a user who cannot write the installed one, how it brings that folder up to
# date when the install changes, what it leaves alone, and how it starts the browser. The browser
# is a stand-in script that reports how it was started.
# Usage: launcher_test.sh LAUNCHER BINDIR PROGRAMDIR (the last two relative to the prefix).
set -u
launcher=$1
bindir=$2
programdir=$3

# The user is an ordinary one: root runs the launcher as nobody.
if [ "$(id -u)" = 0 ]; then
    command -v setpriv >/dev/null || { echo "SKIP: setpriv is missing (util-linux)"; exit 77; }
    user=$(id -u nobody) group=$(id -g nobody)
    as_user() { setpriv --reuid="$user" --regid="$group" --clear-groups -- "$@"; }
    give() { chown -R "$user:$group" -- "$@"; }
else
    as_user() { "$@"; }
    give() { :; }
fi

work=$(mktemp -d) || exit 1
trap 'chmod -R u+w "$work"; rm -rf -- "$work"' EXIT
chmod 755 "$work"
prefix=$work/prefix
installed=$prefix/$programdir
start=$work/start
mkdir -p "$prefix/$bindir" "$installed" "$start" "$work/home" "$work/data" "$work/out"
cp "$launcher" "$prefix/$bindir/Tamarel"
chmod 755 "$prefix/$bindir/Tamarel"
give "$work/home" "$work/data" "$work/out" "$start"
report=$work/out/report

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
# The names an install may hold: blanks, a leading dash, quotes, a backslash, a wildcard.
odd_names="two words.exe
-dash.exe
quote'\".exe
back\\slash.exe
star*.exe
nulstrip
alpha.exe
alpha.cpp"

browser() { # browser VERSION: the installed stand-in browser
    printf '#!/bin/sh\n# version %s\n{ printf "%%s\\n" "$0"; pwd; printf "[%%s]\\n" "$@"; } >"%s"\n' \
        "$1" "$report" >"$installed/Tamarel"
    chmod 755 "$installed/Tamarel"
}
launch() { # launch [ENV...]: the launcher as the user from the start folder, with two arguments
    rm -f "$report"
    (cd "$start" && as_user env HOME="$work/home" "$@" "$prefix/$bindir/Tamarel" "a  b" "*") ||
        fail "the launcher ended with status $?"
}
started() { # started PROGRAM: the browser started was PROGRAM, in the start folder, with both arguments
    expected=$(printf '%s\n%s\n[a  b]\n[*]' "$1" "$start")
    [ -f "$report" ] && [ "$(cat "$report")" = "$expected" ] ||
        fail "expected $1 to start in $start, got: $(cat "$report" 2>/dev/null)"
}
linked() { # linked FOLDER NAME: a link of the launcher's to the installed file
    [ -L "$1/$2" ] && [ "$(readlink -- "$1/$2")" = "$installed/$2" ] || fail "$2 is not linked in $1"
}
absent() {
    [ ! -e "$1" ] && [ ! -L "$1" ] || fail "$1 is there"
}
holds() { # holds FILE TEXT: a regular file of the user's with this text
    [ -f "$1" ] && [ ! -L "$1" ] && [ "$(cat "$1")" = "$2" ] || fail "$1 changed"
}
copy_of_browser() {
    [ -f "$1/Tamarel" ] && [ ! -L "$1/Tamarel" ] && cmp -s "$installed/Tamarel" "$1/Tamarel" ||
        fail "$1/Tamarel is not a copy of the installed browser"
}

browser 1
while IFS= read -r name; do echo "$name" >"$installed/$name"; done <<NAMES
$odd_names
NAMES
echo old >"$installed/Std~"
echo hidden >"$installed/.hidden.exe"
echo break >"$installed/line
break.exe"
chmod -R a+rX "$installed"
[ "$(id -u)" = 0 ] || chmod 555 "$installed"

folder=$work/data/tamarel

# First start: the folder is made, with a copy of the browser and links to all else but the
# capture file; the copy is started by its full path in the caller's folder.
launch XDG_DATA_HOME="$work/data"
started "$folder/Tamarel"
copy_of_browser "$folder"
while IFS= read -r name; do linked "$folder" "$name"; done <<NAMES
$odd_names
NAMES
absent "$folder/Std~"
absent "$folder/.hidden.exe"
[ "$(ls "$folder" | wc -l)" -eq $(($(printf '%s\n' "$odd_names" | wc -l) + 1)) ] ||
    fail "the folder lists more than the browser and the links: $(ls "$folder")"
[ -f "$folder/.tamarel-installed" ] || fail "no hidden record in $folder"

# The user's own files, one of them under a name the install will use next.
as_user sh -c 'cd "$1" && echo mine >mine.exe && echo mine >mine.cpp && ln -s /bin/true elsewhere.exe &&
    echo users >beta.exe' sh "$folder"

# A new install: alpha gone, beta and gamma added, a newer browser.
[ "$(id -u)" = 0 ] || chmod 755 "$installed"
rm -f "$installed/alpha.exe" "$installed/alpha.cpp"
echo beta >"$installed/beta.exe"
echo gamma >"$installed/gamma.exe"
browser 2
[ "$(id -u)" = 0 ] || chmod 555 "$installed"
launch XDG_DATA_HOME="$work/data"
started "$folder/Tamarel"
copy_of_browser "$folder"
absent "$folder/alpha.exe"
absent "$folder/alpha.cpp"
linked "$folder" gamma.exe
linked "$folder" nulstrip
holds "$folder/beta.exe" users
holds "$folder/mine.exe" mine
holds "$folder/mine.cpp" mine
[ "$(readlink "$folder/elsewhere.exe")" = /bin/true ] || fail "the user's own link changed"

# Once the user's beta.exe is gone, the installed one is linked.
as_user rm "$folder/beta.exe"
launch XDG_DATA_HOME="$work/data"
linked "$folder" beta.exe

# A lost record: the launcher's links and an unchanged copy are known again by what they are,
# and kept up to date; a browser of the user's own under the copy's name is kept and started.
rm -f "$folder/.tamarel-installed"
launch XDG_DATA_HOME="$work/data"
[ "$(id -u)" = 0 ] || chmod 755 "$installed"
rm -f "$installed/gamma.exe"
browser 3
[ "$(id -u)" = 0 ] || chmod 555 "$installed"
launch XDG_DATA_HOME="$work/data"
absent "$folder/gamma.exe"
copy_of_browser "$folder"
rm -f "$folder/.tamarel-installed"
printf '#!/bin/sh\necho own >"%s"\n' "$report" |
    as_user sh -c 'cat >"$1.new" && chmod 755 "$1.new" && mv "$1.new" "$1"' sh "$folder/Tamarel"
launch XDG_DATA_HOME="$work/data"
[ "$(cat "$report" 2>/dev/null)" = own ] || fail "the user's own browser was not started"
as_user rm "$folder/Tamarel"

# Without XDG_DATA_HOME, or with a relative one, the folder is under the home folder.
launch XDG_DATA_HOME=
started "$work/home/.local/share/tamarel/Tamarel"
(cd "$start" && as_user mkdir relative)
launch XDG_DATA_HOME=relative
started "$work/home/.local/share/tamarel/Tamarel"
absent "$start/relative/tamarel"

# Through a link to the launcher, from another folder.
mkdir "$work/links"
ln -s "$prefix/$bindir/Tamarel" "$work/links/Tamarel"
rm -f "$report"
(cd "$start" && as_user env HOME="$work/home" XDG_DATA_HOME="$work/data" "$work/links/Tamarel" "a  b" "*") ||
    fail "the launcher, started through a link, ended with status $?"
[ "$(head -n 1 "$report" 2>/dev/null)" = "$folder/Tamarel" ] || fail "started through a link: $(cat "$report")"

# An install the user can write is their program folder already: the installed browser starts.
if [ "$(id -u)" = 0 ]; then give "$installed"; else chmod 755 "$installed"; fi
mkdir -p "$work/data2" && give "$work/data2"
launch XDG_DATA_HOME="$work/data2"
started "$installed/Tamarel"
absent "$work/data2/tamarel"

# Root always gets a folder of its own, so a system folder never receives a capture file.
if [ "$(id -u)" = 0 ]; then
    chown -R 0:0 "$installed"
    rm -f "$report"
    (cd "$start" && env HOME="$work/home" XDG_DATA_HOME="$work/rootdata" "$prefix/$bindir/Tamarel" "a  b" "*") ||
        fail "the launcher as root ended with status $?"
    started "$work/rootdata/tamarel/Tamarel"
fi

[ "$failures" -eq 0 ] || exit 1
echo "launcher: all checks passed"
