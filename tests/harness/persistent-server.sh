# The persistent wineserver that setup.sh starts, as setup.sh, wine-run.sh
# and teardown.sh find it (sourced by them). The server holds a lock on the
# file "lock" in its folder for its whole life, so the lock's holder is the
# server, and the server still runs while it holds it. (Its working folder
# tells nothing: the server changes it for a moment to open files, save the
# registry or make a mapping.)

# The first COM class the tests create (msxml3's DOMDocument), which setup.sh
# checks the prefix has and teardown.sh that it kept.
# shellcheck disable=SC2034
dom_document='HKLM\Software\Classes\CLSID\{2933BF90-7B36-11D2-B20E-00C04F983E60}\InprocServer32'

# lock_holder INODE: the process that holds the lock on the file of INODE.
lock_holder() {
    awk -v inode=":$1" '$2 == "POSIX" && substr($6, length($6) - length(inode) + 1) == inode {
        print $5; exit }' /proc/locks
}

# persistent_server_running HARNESS_DIR: whether the server setup.sh started
# for HARNESS_DIR still runs (HARNESS_DIR/persistent-server: its process id,
# its lock file's inode and its folder).
persistent_server_running() {
    local pid inode
    read -r pid inode _ <"$1/persistent-server" || return 1
    [ "$(lock_holder "$inode")" = "$pid" ]
}
