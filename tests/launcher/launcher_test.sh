#!/usr/bin/env bash
# The launcher (packaging/launcher/launcher.cpp) in a scratch install: the program folder it makes
# for a user who cannot write the installed one, how it brings that folder up to date, what it
# leaves alone, what it refuses and how it says so, and how it starts the browser. The browser and
# the message box are stand-in scripts that report how they were started.
#
# As root the user is an unused user id (setpriv) and another unused one plays a stranger; root's
# own part runs in a mount namespace with a scratch file system over root's home; a small tmpfs is
# the full disk and another, mounted noexec, a hardened data folder. As another user, the parts
# that need root are skipped, each with its reason.
# Usage: launcher_test.sh LAUNCHER BINDIR PROGRAMDIR (the last two relative to the prefix).
set -u
launcher=$1
bindir=$2
programdir=$3

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
skip() { echo "SKIP: $*"; }

unused_uid() { # unused_uid FROM: the first user id from FROM that the password database does not know
    local uid=$1
    while getent passwd "$uid" >/dev/null || getent group "$uid" >/dev/null; do uid=$((uid + 1)); done
    echo "$uid"
}

if [ "$(id -u)" = 0 ]; then
    command -v setpriv >/dev/null || { echo "SKIP: setpriv is missing (util-linux)"; exit 77; }
    user=$(unused_uid $((40000 + $$ % 10000)))
    stranger=$(unused_uid $((user + 1)))
    user_run="setpriv --reuid=$user --regid=$user --clear-groups --"
    give() { chown -R "$user:$user" -- "$@"; }
else
    user=$(id -u)
    stranger=
    user_run=
    give() { :; }
fi
as_user() { $user_run "$@"; }

work=$(mktemp -d) || exit 1
mounts=()
cleanup() {
    for point in "${mounts[@]}"; do umount "$point" 2>/dev/null; done
    chmod -R u+w "$work" 2>/dev/null
    rm -rf -- "$work"
}
trap cleanup EXIT
chmod 755 "$work"
prefix=$work/prefix
installed=$prefix/$programdir
start=$work/start
out=$work/out
mkdir -p "$prefix/$bindir" "$installed" "$start" "$work/home" "$work/data" "$out"
cp "$launcher" "$prefix/$bindir/Tamarel"
chmod 755 "$prefix/$bindir/Tamarel"
give "$work/home" "$work/data" "$out" "$start"
report=$out/report
message=$out/message
errors=$out/errors

# The names an install may hold: blanks, a leading dash, quotes, a backslash, a wildcard.
odd_names="two words.exe
-dash.exe
quote'\".exe
back\\slash.exe
star*.exe
nulstrip
alpha.exe
alpha.cpp"

as_installer() { # changes to the install, which is not the user's to write when they are not root
    [ "$(id -u)" = 0 ] || chmod 755 "$installed"
    "$@"
    chmod -R a+rX "$installed"
    [ "$(id -u)" = 0 ] || chmod 555 "$installed"
}
browser() { # browser VERSION: the installed stand-in browser
    printf '#!/bin/sh\n{ printf "%%s\\n" "$0"; pwd; printf "[%%s]\\n" "$@"; echo "version %s"; } >"%s"\n' \
        "$1" "$report" >"$installed/Tamarel"
    chmod 755 "$installed/Tamarel"
}
printf '#!/bin/sh\nprintf "%%s\\n" "$@" >"%s"\nexit 1\n' "$message" >"$installed/tamarel-message"
chmod 755 "$installed/tamarel-message"

launch_as() { # launch_as RUN [ENV...]: the launcher, run by RUN from the start folder, with two arguments; its status
    local run=$1
    shift
    rm -f "$report" "$message"
    (cd "$start" && timeout 20 $run env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home" "$@" \
        "$prefix/$bindir/Tamarel" "a  b" "*") 2>"$errors"
}
launch() { # launch [ENV...]: the user's start, which must succeed without a word
    launch_as "$user_run" "$@" || fail "the launcher ended with status $?: $(cat "$errors")"
    [ ! -s "$errors" ] || fail "the launcher said: $(cat "$errors")"
}
refused() { # refused WORDS [ENV...]: the user's start is refused, with one line of the launcher's own holding WORDS
    local words=$1
    shift
    refused_as "$user_run" "$words" "$@"
}
refused_as() {
    local run=$1 words=$2
    shift 2
    launch_as "$run" "$@" && fail "the launcher started with $*"
    [ "$(wc -l <"$errors")" = 1 ] && grep -q '^Tamarel: ' "$errors" && grep -qF -- "$words" "$errors" ||
        fail "with $*, expected one line of the launcher's about \"$words\", got: $(cat "$errors")"
    [ ! -e "$report" ] || fail "with $*, the browser started: $(cat "$report")"
}
started() { # started PROGRAM VERSION: the browser started was PROGRAM, in the start folder, with both arguments
    local expected
    expected=$(printf '%s\n%s\n[a  b]\n[*]\nversion %s' "$1" "$start" "$2")
    [ -f "$report" ] && [ "$(cat "$report")" = "$expected" ] ||
        fail "expected $1 (version $2) to start in $start, got: $(cat "$report" 2>/dev/null)"
}
linked() { # linked FOLDER NAME: a link of the launcher's to the installed file
    [ -L "$1/$2" ] && [ "$(readlink -- "$1/$2")" = "$installed/$2" ] || fail "$2 is not linked in $1"
}
absent() {
    [ ! -e "$1" ] && [ ! -L "$1" ] || fail "$1 is there"
}
holds() { # holds FILE TEXT: a regular file with this text
    [ -f "$1" ] && [ ! -L "$1" ] && [ "$(cat "$1")" = "$2" ] || fail "$1 changed"
}
points() { # points LINK TARGET
    [ -L "$1" ] && [ "$(readlink -- "$1")" = "$2" ] || fail "$1 no longer points at $2"
}
recorded() { # recorded FOLDER: the names the record holds, one a line, sorted
    sed -n '2~2p' "$1/.tamarel-installed" | LC_ALL=C sort
}
linkable() { # the names of the install that a user's folder links to, one a line, sorted
    find "$installed" -mindepth 1 -maxdepth 1 ! -name '.*' ! -name 'Std~' ! -name tamarel-message ! -name '*
*' -printf '%f\n' | LC_ALL=C sort
}

browser 1
while IFS= read -r name; do echo "$name" >"$installed/$name"; done <<NAMES
$odd_names
NAMES
echo old >"$installed/Std~"
echo hidden >"$installed/.hidden.exe"
echo break >"$installed/line
break.exe"
as_installer :

folder=$work/data/tamarel

# ---- options answered without a folder: the installed browser gets them, and no folder is touched

mkdir -p "$work/fresh/data" "$work/fresh/home"
give "$work/fresh"
answered() { # answered HOME ARG...: the installed browser starts with the ARGs; nothing is made for the user
    local home=$1
    shift
    rm -f "$report"
    (cd "$start" && timeout 20 $user_run env -u DISPLAY -u WAYLAND_DISPLAY HOME="$home" XDG_DATA_HOME= \
        "$prefix/$bindir/Tamarel" "$@") 2>"$errors" || fail "with $*, the launcher ended with status $?: $(cat "$errors")"
    local expected
    expected=$({ printf '%s\n%s\n' "$installed/Tamarel" "$start"; printf '[%s]\n' "$@"; echo "version 1"; })
    [ "$(cat "$report" 2>/dev/null)" = "$expected" ] ||
        fail "with $*, expected the installed browser, got: $(cat "$report" 2>/dev/null) $(cat "$errors")"
    [ -z "$(ls -A "$work/fresh/home")" ] || fail "with $*, the launcher made $(ls -A "$work/fresh/home")"
}
# A home that is not there would be refused on the usual way.
answered "$work/fresh/home/missing" --version
absent "$work/fresh/home/missing"
answered "$work/fresh/home" --help
answered "$work/fresh/home" --list --help "a  b"
answered "$work/fresh/home" x --bogus
answered "$work/fresh/home" --list -h --run a.exe
answered "$work/fresh/home" --run
# --list and --run NAME need the user's folder: made, and the browser started through it.
for args in "--list" "--run|a.exe|--help" "--|--version"; do
    IFS='|' read -r -a words <<<"$args"
    rm -f "$report"
    (cd "$start" && timeout 20 $user_run env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/fresh/home" XDG_DATA_HOME= \
        "$prefix/$bindir/Tamarel" "${words[@]}") 2>"$errors" || fail "with $args, the launcher ended with status $?"
    [ "$(head -n 1 "$report" 2>/dev/null)" = "$work/fresh/home/.local/share/tamarel/Tamarel" ] ||
        fail "with $args, expected the browser of the user's folder, got: $(cat "$report" 2>/dev/null) $(cat "$errors")"
done
rm -rf "$work/fresh"

# ---- the folder, kept up to date

# First start: the folder is made, with links to all that is installed but the capture file, hidden
# files and the message box; the browser starts through its link, by its full name, in the
# caller's folder. Nothing is copied.
launch XDG_DATA_HOME="$work/data"
started "$folder/Tamarel" 1
linked "$folder" Tamarel
while IFS= read -r name; do linked "$folder" "$name"; done <<NAMES
$odd_names
NAMES
absent "$folder/Std~"
absent "$folder/.hidden.exe"
absent "$folder/tamarel-message"
[ "$(ls "$folder" | wc -l)" -eq $(($(printf '%s\n' "$odd_names" | wc -l) + 1)) ] ||
    fail "the folder lists more than the links: $(ls "$folder")"
[ "$(recorded "$folder")" = "$(printf '%s\nTamarel\n' "$odd_names" | LC_ALL=C sort)" ] ||
    fail "the record holds: $(cat "$folder/.tamarel-installed")"
[ "$(stat -c %u "$folder")" = "$user" ] && [ "$(stat -c %a "$folder")" = 700 ] || fail "$folder is not the user's, mode 700"

# The user's own files, one of them under a name the install will use next, and a link of theirs
# under the name of one of the launcher's.
as_user sh -c 'cd "$1" && echo mine >mine.exe && echo mine >mine.cpp && ln -s /bin/true elsewhere.exe &&
    echo users >beta.exe && rm nulstrip && ln -s /bin/cat nulstrip' sh "$folder"

# A new install: alpha gone, beta and gamma added, a newer browser. The links follow, the user's
# own files and links stay as they are, and the newer browser starts.
as_installer sh -c 'rm -f "$1/alpha.exe" "$1/alpha.cpp" && echo beta >"$1/beta.exe" && echo gamma >"$1/gamma.exe"' sh "$installed"
as_installer browser 2
launch XDG_DATA_HOME="$work/data"
started "$folder/Tamarel" 2
absent "$folder/alpha.exe"
absent "$folder/alpha.cpp"
linked "$folder" gamma.exe
holds "$folder/beta.exe" users
holds "$folder/mine.exe" mine
holds "$folder/mine.cpp" mine
points "$folder/elsewhere.exe" /bin/true
points "$folder/nulstrip" /bin/cat
recorded "$folder" | grep -qx nulstrip && fail "the user's own nulstrip is in the record"

# Once the user's beta.exe is gone, the installed one is linked; a second start changes nothing.
as_user rm "$folder/beta.exe"
launch XDG_DATA_HOME="$work/data"
linked "$folder" beta.exe
before=$(ls -la --time-style=full-iso "$folder")
launch XDG_DATA_HOME="$work/data"
[ "$(ls -la --time-style=full-iso "$folder")" = "$before" ] ||
    fail "a start with nothing new changed the folder"

# A folder that an older launcher made: a copy of the browser and a record of bare names. The copy
# gives way to the link, the links are taken over, a link of the record's name that points
# elsewhere is the user's.
old=$work/olddata/tamarel
mkdir -p "$old"
cp "$installed/Tamarel" "$old/Tamarel"
ln -s "$installed/gamma.exe" "$old/gamma.exe"
ln -s "$installed/gone.exe" "$old/gone.exe"
ln -s /bin/true "$old/beta.exe"
printf 'Tamarel\ngamma.exe\ngone.exe\nbeta.exe\n' >"$old/.tamarel-installed"
give "$work/olddata"
launch XDG_DATA_HOME="$work/olddata"
started "$old/Tamarel" 2
linked "$old" Tamarel
linked "$old" gamma.exe
absent "$old/gone.exe"
points "$old/beta.exe" /bin/true

# Without XDG_DATA_HOME, or with a relative one, the folder is under the home folder.
launch XDG_DATA_HOME=
started "$work/home/.local/share/tamarel/Tamarel" 2
(cd "$start" && as_user mkdir relative)
launch XDG_DATA_HOME=relative
started "$work/home/.local/share/tamarel/Tamarel" 2
absent "$start/relative/tamarel"

# Through a link to the launcher, from another folder.
mkdir "$work/links"
ln -s "$prefix/$bindir/Tamarel" "$work/links/Tamarel"
rm -f "$report"
(cd "$start" && as_user env HOME="$work/home" XDG_DATA_HOME="$work/data" "$work/links/Tamarel" "a  b" "*") ||
    fail "the launcher, started through a link, ended with status $?"
[ "$(head -n 1 "$report" 2>/dev/null)" = "$folder/Tamarel" ] || fail "started through a link: $(cat "$report")"

# An install that moved: the launcher's links follow it, one by one; the user's stay.
cp -a "$prefix" "$work/moved"
rm -f "$report"
(cd "$start" && as_user env HOME="$work/home" XDG_DATA_HOME="$work/data" "$work/moved/$bindir/Tamarel" "a  b" "*") ||
    fail "the moved install's launcher ended with status $?"
[ "$(head -n 1 "$report" 2>/dev/null)" = "$folder/Tamarel" ] || fail "the moved install: $(cat "$report")"
points "$folder/gamma.exe" "$work/moved/$programdir/gamma.exe"
points "$folder/Tamarel" "$work/moved/$programdir/Tamarel"
points "$folder/elsewhere.exe" /bin/true
points "$folder/nulstrip" /bin/cat
rm -rf "$work/moved"
launch XDG_DATA_HOME="$work/data"
linked "$folder" gamma.exe
linked "$folder" Tamarel

# ---- two starts at once: neither loses an entry nor says a word

for trial in $(seq 10); do
    rm -rf "$work/together"
    mkdir "$work/together" && give "$work/together"
    pids=()
    for i in 1 2 3 4; do
        (cd "$start" && timeout 20 $user_run env HOME="$work/home" XDG_DATA_HOME="$work/together" \
            "$prefix/$bindir/Tamarel") >/dev/null 2>"$out/together.$i" &
        pids+=($!)
    done
    for i in 1 2 3 4; do
        wait "${pids[$((i - 1))]}" || fail "trial $trial: start $i ended with status $?"
        [ ! -s "$out/together.$i" ] || fail "trial $trial: start $i said: $(cat "$out/together.$i")"
    done
    [ "$(recorded "$work/together/tamarel")" = "$(linkable)" ] ||
        fail "trial $trial: the record holds $(recorded "$work/together/tamarel" | tr '\n' ' ')"
    [ "$(ls -A "$work/together/tamarel" | grep -c '^\.tamarel-installed\.')" = 0 ] || fail "trial $trial: a temporary record was left"
done

# ---- the record is the launcher's memory of its own links, never a list of orders

# An entry naming anything outside the folder is no entry; a link the record names but that
# points elsewhere than the record says is the user's.
ln -s "$installed/gamma.exe" "$work/precious-link"
ln -s "$installed/gamma.exe" "$work/data/precious-link"
as_user ln -sfn /bin/true "$folder/gamma.exe"
{
    echo "tamarel-links 2"
    printf '%s\n%s\n' ../../../precious-link "$installed/gamma.exe" ../precious-link "$installed/gamma.exe" \
        .. "$installed" / "$installed" gamma.exe "$installed/gamma.exe"
    sed 1d "$folder/.tamarel-installed"
} >"$out/record" && as_user cp "$out/record" "$folder/.tamarel-installed"
launch XDG_DATA_HOME="$work/data"
points "$work/precious-link" "$installed/gamma.exe"
points "$work/data/precious-link" "$installed/gamma.exe"
points "$folder/gamma.exe" /bin/true
grep -q precious "$folder/.tamarel-installed" && fail "the record kept its entries outside the folder"
# The same in a record of the older form.
printf '../../precious-link\n../precious-link\n..\n' | as_user sh -c 'cat >"$1"' sh "$folder/.tamarel-installed"
launch XDG_DATA_HOME="$work/data"
points "$work/precious-link" "$installed/gamma.exe"
points "$work/data/precious-link" "$installed/gamma.exe"
as_user rm "$folder/gamma.exe"
launch XDG_DATA_HOME="$work/data"

# ---- refusals: one line of the launcher's own, and a message box away from a terminal

# The folder is a link (the user's) into a place the user cannot write.
mkdir -p "$work/notyours" "$work/linkdata"
ln -s "$work/notyours" "$work/linkdata/tamarel"
chown -h "$user:$user" "$work/linkdata" "$work/linkdata/tamarel" 2>/dev/null
if [ "$(id -u)" = 0 ]; then
    refused "$work/notyours belongs to root, not to you" XDG_DATA_HOME="$work/linkdata"
    absent "$work/notyours/.tamarel-installed"
else
    skip "the folder in a place the user cannot write: needs root to make such a place"
fi
# The folder can be written by others.
mkdir -p "$work/open/tamarel" && chmod 777 "$work/open/tamarel" && give "$work/open"
refused "$work/open/tamarel can be written by others than you" XDG_DATA_HOME="$work/open"
absent "$work/open/tamarel/Tamarel"
# A relative HOME, and no home in the password database: no folder under the current one.
if [ "$(id -u)" = 0 ]; then
    refused "you have no home folder" XDG_DATA_HOME= HOME=relative
    absent "$start/relative/.local"
    absent "$start/.local"
    # The real nobody, whose home is /nonexistent.
    if getent passwd nobody | grep -q ':/nonexistent:'; then
        refused_as "setpriv --reuid=nobody --regid=nogroup --clear-groups" "/nonexistent is not there" \
            XDG_DATA_HOME= HOME=
    else
        skip "nobody's home: the password database gives nobody a home other than /nonexistent"
    fi
else
    skip "a user without a home: needs root to become a user id the password database does not know"
fi
# The message box: when the error stream is not a terminal and a display is there, the message
# goes to the box too; at a terminal, or without a display, it does not.
rm -f "$message"
(cd "$start" && timeout 20 $user_run env HOME="$work/home" XDG_DATA_HOME="$work/open" DISPLAY=:99 \
    "$prefix/$bindir/Tamarel") 2>"$errors"
[ "$(cat "$message" 2>/dev/null)" = "$(cat "$errors")" ] && grep -q '^Tamarel: ' "$message" ||
    fail "the message box was not shown, or showed another text: $(cat "$message" 2>/dev/null)"
if command -v script >/dev/null; then
    rm -f "$message"
    (cd "$start" && timeout 20 script -qec "$user_run env HOME='$work/home' XDG_DATA_HOME='$work/open' DISPLAY=:99 \
        '$prefix/$bindir/Tamarel'" /dev/null) </dev/null >"$out/terminal" 2>&1
    grep -q '^Tamarel: ' "$out/terminal" || fail "at a terminal the launcher said: $(cat "$out/terminal")"
    [ ! -e "$message" ] || fail "at a terminal, the message box was shown too"
else
    skip "the start at a terminal: script (util-linux) is missing"
fi

# ---- only what root and the user own: the stranger's folders, links and installs are refused
if [ -n "$stranger" ]; then
    mkdir -p "$work/stranger/share" "$work/hop"
    chown -R "$stranger:$stranger" "$work/stranger"
    refused "$work/stranger belongs to user $stranger" XDG_DATA_HOME="$work/stranger/share"
    ln -s "$work/data" "$work/hop/data"
    chown -h "$stranger:$stranger" "$work/hop/data"
    refused "$work/hop/data is a link of user $stranger's" XDG_DATA_HOME="$work/hop/data"
    # An install that the stranger can change: neither started nor used to show a message box.
    chown "$stranger" "$installed"
    rm -f "$message"
    (cd "$start" && timeout 20 $user_run env HOME="$work/home" XDG_DATA_HOME="$work/data" DISPLAY=:99 \
        "$prefix/$bindir/Tamarel") 2>"$errors" && fail "an install of the stranger's was started"
    grep -qF "$installed belongs to user $stranger" "$errors" || fail "the stranger's install: $(cat "$errors")"
    [ ! -e "$message" ] && [ ! -e "$report" ] || fail "a program of the stranger's install was run"
    chown 0 "$installed"
else
    skip "other users' folders, links and installs: needs root to act as another user"
fi
chmod 757 "$installed"
refused "$installed can be written by others" XDG_DATA_HOME="$work/data"
chmod 755 "$installed"
[ "$(id -u)" = 0 ] || chmod 555 "$installed"

# ---- root's folder: root's home from the password database, and nothing that is the user's
if [ "$(id -u)" = 0 ] && command -v unshare >/dev/null; then
    roothome=$(getent passwd 0 | cut -d: -f6)
    # The user plants a program in their folder and a browser of theirs where root would look.
    printf '#!/bin/sh\necho planted >"%s/planted"\n' "$work" >"$out/planted.sh"
    chmod 755 "$out/planted.sh"
    as_user rm -rf "$work/home/.local/share/tamarel"
    as_user mkdir "$work/home/.local/share/tamarel"
    as_user cp "$out/planted.sh" "$work/home/.local/share/tamarel/Tamarel"
    before=$(cd "$work/home" && find . -printf '%p %u %s\n' | sort)
    cat >"$out/as-root.sh" <<ROOT
mount -t tmpfs -o size=1m,mode=700 scratch-root-home "$roothome" || exit 77
cd "$start"
# sudo -E, or su without -: the user's HOME and XDG_DATA_HOME.
env -u DISPLAY HOME="$work/home" XDG_DATA_HOME= "$prefix/$bindir/Tamarel" "a  b" "*" 2>"$out/root-home" || exit 10
[ -L "$roothome/.local/share/tamarel/Tamarel" ] || exit 11
env -u DISPLAY HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" "$prefix/$bindir/Tamarel" 2>"$out/root-data" && exit 12
exit 0
ROOT
    rm -f "$report"
    timeout 60 unshare -m sh "$out/as-root.sh"
    status=$?
    if [ "$status" = 77 ]; then
        skip "root's folder: cannot mount a scratch file system over $roothome here"
    else
        [ "$status" = 0 ] || fail "root's starts (step $status): $(cat "$out/root-home" "$out/root-data" 2>/dev/null)"
        [ "$(head -n 1 "$report" 2>/dev/null)" = "$roothome/.local/share/tamarel/Tamarel" ] ||
            fail "root's browser: $(cat "$report" 2>/dev/null)"
        [ ! -s "$out/root-home" ] || fail "root's start said: $(cat "$out/root-home")"
        grep -qF "belongs to user $user" "$out/root-data" || fail "root in the user's data folder: $(cat "$out/root-data")"
        [ ! -e "$work/planted" ] || fail "root ran the user's planted program"
        [ "$(cd "$work/home" && find . -printf '%p %u %s\n' | sort)" = "$before" ] ||
            fail "root changed the user's home"
    fi
    as_user rm -rf "$work/home/.local/share/tamarel"
else
    skip "root's folder: needs root and unshare (util-linux)"
fi

# ---- a full disk: one clear refusal, the record as it was, and all well once there is room
if [ "$(id -u)" = 0 ] && mkdir -p "$work/full" && mount -t tmpfs -o size=64k,mode=755 scratch-full "$work/full"; then
    mounts+=("$work/full")
    give "$work/full"
    launch XDG_DATA_HOME="$work/full"
    as_user sh -c 'dd if=/dev/zero of="$1/fill" bs=4k 2>/dev/null; true' sh "$work/full"
    # Nothing new: the start writes nothing, and goes on.
    launch XDG_DATA_HOME="$work/full"
    started "$work/full/tamarel/Tamarel" 2
    cp "$work/full/tamarel/.tamarel-installed" "$out/record-before"
    as_installer sh -c 'echo delta >"$1/delta.exe"' sh "$installed"
    as_installer browser 3
    refused "No space left on device" XDG_DATA_HOME="$work/full"
    cmp -s "$out/record-before" "$work/full/tamarel/.tamarel-installed" || fail "a full disk changed the record"
    [ "$(ls -A "$work/full/tamarel" | grep -c '^\.tamarel-installed\.')" = 0 ] || fail "a temporary record was left"
    rm -f "$work/full/fill"
    launch XDG_DATA_HOME="$work/full"
    started "$work/full/tamarel/Tamarel" 3
    linked "$work/full/tamarel" delta.exe
else
    skip "the full disk: needs root and a tmpfs mount"
fi

# ---- a data folder mounted noexec: the browser starts through its link
if [ "$(id -u)" = 0 ] && mkdir -p "$work/noexec" && mount -t tmpfs -o size=1m,mode=755,noexec scratch-noexec "$work/noexec"; then
    mounts+=("$work/noexec")
    give "$work/noexec"
    launch XDG_DATA_HOME="$work/noexec"
    started "$work/noexec/tamarel/Tamarel" 3
else
    skip "the noexec data folder: needs root and a tmpfs mount"
fi

# ---- an install the user can write is their program folder already: the installed browser starts
if [ "$(id -u)" = 0 ]; then give "$installed"; else chmod 755 "$installed"; fi
mkdir -p "$work/data2" && give "$work/data2"
launch XDG_DATA_HOME="$work/data2"
started "$installed/Tamarel" 3
absent "$work/data2/tamarel"

# ---- after removal: the user's folder stays, and nothing in it starts
rm -rf "$prefix"
rm -f "$report"
(cd "$start" && timeout 20 $user_run "$folder/Tamarel") 2>/dev/null && fail "the folder's browser started after the removal"
[ ! -e "$report" ] || fail "a browser ran after the removal"
[ -L "$folder/Tamarel" ] || fail "the user's folder went with the removal"

[ "$failures" -eq 0 ] || exit 1
echo "launcher: all checks passed"
