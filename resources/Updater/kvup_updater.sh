#!/bin/bash
# Puts a downloaded version of the program in place of the running one, once that
# program has ended, and starts it; restores and restarts the old one on failure.
# Every value comes as an argument:
#   1 process id of the running program   2 its executable's path   3 its version
#   4 the unpacked folder   5 the new executable's name in it   6 this script's folder
#   7 how many one-second checks for the program's end   8… the other items of the folder

log_cmd() {
    logger -t "Kvup Update Script" -- "$*" 2>/dev/null
    printf 'Kvup Update Script: %s\n' "$*" >&2
}

OLD_PID=$1
APP_PATH=$2
APP_VERSION=$3
NEW_APP_PARENT=$4
NEW_APP_NAME=$5
TEMP_FOLDER_PATH=$6
CHECKS=$7
shift 7
NEW_APP_OTHER_NAME=("$@")

APP_NAME=${APP_PATH##*/}
APP_PARENT=${APP_PATH%/*}
[ -z "$APP_PARENT" ] && APP_PARENT=/
NEW_APP_PATH=$NEW_APP_PARENT/$NEW_APP_NAME
STAMP=$(date +%Y%m%d%H%M%S)
RENAMED_APP_NAME=$APP_NAME-$STAMP
RENAMED_APP_PATH=$APP_PARENT/$RENAMED_APP_NAME

start_detached() {
    setsid "$@" </dev/null >/dev/null 2>&1 &
}

log_cmd "STARTING UPDATE OF $APP_NAME"

# Wait for the old program to end.
COUNTER=$CHECKS
while kill -0 "$OLD_PID" 2>/dev/null; do
    log_cmd "Checking to see if process $OLD_PID exists, $COUNTER"
    sleep 1
    COUNTER=$((COUNTER - 1))
    if [ "$COUNTER" -le 0 ]; then
        log_cmd "ERROR: Could not update app, it never quit"
        exit 1
    fi
done

# Move the old executable aside.
log_cmd "Renaming old application $APP_NAME to $RENAMED_APP_NAME"
if mv -- "$APP_PATH" "$RENAMED_APP_PATH"; then
    log_cmd "...confirmed"
else
    log_cmd "Could not rename old application to $RENAMED_APP_PATH"
    exit 1
fi

# Move the new executable and its companions in; what they replace is moved aside first.
MOVED_IN=()
MOVED_ASIDE=()
move_in() {
    local name=$1
    local target=$APP_PARENT/$name
    if [ -e "$target" ] || [ -L "$target" ]; then
        mv -- "$target" "$target-$STAMP" || return 1
        MOVED_ASIDE+=("$target")
    fi
    mv -- "$NEW_APP_PARENT/$name" "$target" || return 1
    MOVED_IN+=("$name")
}

PROCEED=1
log_cmd "Moving new application $NEW_APP_PATH to folder $APP_PARENT"
if [ ! -e "$NEW_APP_PATH" ]; then
    PROCEED=0
elif ! move_in "$NEW_APP_NAME"; then
    PROCEED=0
else
    for name in "${NEW_APP_OTHER_NAME[@]}"; do
        if ! move_in "$name"; then
            PROCEED=0
            break
        fi
    done
fi

if [ "$PROCEED" -ne 1 ]; then
    log_cmd "Could not move in new application"
    log_cmd "Attempting to restore old application and launch it"
    for name in "${MOVED_IN[@]}"; do
        mv -- "$APP_PARENT/$name" "$NEW_APP_PARENT/$name"
    done
    for target in "${MOVED_ASIDE[@]}"; do
        mv -- "$target-$STAMP" "$target"
    done
    mv -- "$RENAMED_APP_PATH" "$APP_PATH"
    start_detached "$APP_PATH" --kvup-fail
    exit 1
fi
log_cmd "...confirmed"

log_cmd "Removing old application $RENAMED_APP_NAME"
rm -fr -- "$RENAMED_APP_PATH"
for target in "${MOVED_ASIDE[@]}"; do
    rm -fr -- "$target-$STAMP"
done
APP_PATH=$APP_PARENT/$NEW_APP_NAME
log_cmd "Starting new application at $APP_PATH"
start_detached "$APP_PATH" --kvup-success "$APP_VERSION"

log_cmd "Removing temp folder"
rm -fr -- "$TEMP_FOLDER_PATH"
exit 0
