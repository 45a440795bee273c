#!/usr/bin/env bash
# The archive's udev rule: valid udev syntax, and it tags the hidraw nodes of
# the bridge (10c4:ea80) with uaccess early enough for the seat rules to act on
# it. udevadm verify checks it where the installed udev has that command;
# every udev gets the parse below, of each rule's keys and operators against
# the key names of udev(7). That parse proves itself on a table of broken rules.
set -euo pipefail
source "$(dirname "$0")/fixture.sh"

folder=$(unpack "$scratch/unpacked")
rules=("$folder"/*.rules)
[ ${#rules[@]} -eq 1 ] && [ -f "${rules[0]}" ] || fail "the folder holds no single .rules file"
rule_file=${rules[0]}

# Match keys, assignment keys, and those that are both, after udev(7).
match_keys=" ACTION DEVPATH KERNEL KERNELS SUBSYSTEM SUBSYSTEMS DRIVER DRIVERS ATTRS TAGS CONST TEST PROGRAM RESULT "
assign_keys=" OWNER GROUP MODE RUN LABEL GOTO IMPORT OPTIONS SECLABEL "
both_keys=" NAME SYMLINK TAG ENV ATTR SYSCTL "
# Keys that take {attribute}; for TEST and RUN it is optional.
braced_keys=" ATTR ATTRS SYSCTL ENV CONST IMPORT SECLABEL "
optional_brace_keys=" TEST RUN "

# check_rule <line>: prints nothing for a well-formed rule, else the reason.
check_rule() {
    local rest=$1 key attribute operator
    local item='^[[:space:]]*([A-Z_]+)(\{([^}]*)\})?[[:space:]]*(==|!=|\+=|-=|:=|=)[[:space:]]*[esr]?"(([^"\\]|\\.)*)"[[:space:]]*'
    while [ -n "$rest" ]; do
        [[ $rest =~ $item ]] || { echo "not a KEY{attr}OP\"value\" item: $rest"; return; }
        key=${BASH_REMATCH[1]}
        attribute=${BASH_REMATCH[2]}
        operator=${BASH_REMATCH[4]}
        rest=${rest:${#BASH_REMATCH[0]}}
        if [[ $match_keys != *" $key "* && $assign_keys != *" $key "* && $both_keys != *" $key "* ]]; then
            echo "unknown key $key"; return
        fi
        if [[ $braced_keys == *" $key "* && -z $attribute ]]; then
            echo "$key needs an {attribute}"; return
        fi
        if [[ -n $attribute && $braced_keys != *" $key "* && $optional_brace_keys != *" $key "* ]]; then
            echo "$key takes no {attribute}"; return
        fi
        case $operator in
            '==' | '!=') [[ $assign_keys != *" $key "* ]] || { echo "$key is assigned, not matched"; return; } ;;
            *) [[ $match_keys != *" $key "* ]] || { echo "$key is matched, not assigned"; return; } ;;
        esac
        if [ -n "$rest" ]; then
            [[ $rest =~ ^,[[:space:]]* ]] || { echo "items not separated by a comma: $rest"; return; }
            rest=${rest:${#BASH_REMATCH[0]}}
            [ -n "$rest" ] || { echo "a comma ends the rule"; return; }
        fi
    done
}

# check_file <file>: the reasons for its first broken rule, or nothing.
check_file() {
    local line number=0
    while IFS= read -r line || [ -n "$line" ]; do
        number=$((number + 1))
        [[ $line =~ ^[[:space:]]*(#|$) ]] && continue
        [[ $line == *\\ ]] && { echo "line $number: continued lines are not used here"; return; }
        local reason
        reason=$(check_rule "$line")
        [ -z "$reason" ] || { echo "line $number: $reason"; return; }
    done < "$1"
}

# The parse rejects each of these broken rules.
broken=(
    'SUBSYTEM=="hidraw", TAG+="uaccess"'                        # misspelt key
    'SUBSYSTEM=="hidraw" ATTRS{idVendor}=="10c4"'                # no comma
    'SUBSYSTEM=="hidraw", TAG+=uaccess'                          # unquoted value
    'SUBSYSTEM=="hidraw", ATTRS=="10c4"'                         # no attribute
    'SUBSYSTEM=="hidraw", ATTRS{idVendor}="10c4"'                # match key assigned
    'SUBSYSTEM=="hidraw", MODE=="0660"'                          # assignment key matched
    'SUBSYSTEM=="hidraw", KERNEL{x}=="hidraw*"'                  # attribute on a plain key
    'SUBSYSTEM=="hidraw", TAG+="uaccess",'                       # trailing comma
    'SUBSYSTEM=="hidraw", TAG+="uaccess'                         # open quote
    'SUBSYSTEM=="hidraw", TAG=>"uaccess"'                        # no such operator
)
for rule in "${broken[@]}"; do
    printf '%s\n' "$rule" > "$scratch/broken.rules"
    [ -n "$(check_file "$scratch/broken.rules")" ] || fail "the parse accepts the broken rule: $rule"
done
printf '%s\n' '# comment' '' 'KERNEL=="hidraw*", SUBSYSTEM=="hidraw", ENV{ID_X}="1", MODE="0660", RUN+="/bin/true"' \
    > "$scratch/fine.rules"
[ -z "$(check_file "$scratch/fine.rules")" ] || fail "the parse rejects a good rule: $(check_file "$scratch/fine.rules")"

reason=$(check_file "$rule_file")
[ -z "$reason" ] || fail "$(basename "$rule_file"): $reason"

if udevadm verify --help >/dev/null 2>&1; then
    udevadm verify "$rule_file" || fail "udevadm verify rejects $(basename "$rule_file")"
    echo "udevadm verify accepts $(basename "$rule_file")"
else
    echo "This udev ($(udevadm --version)) has no verify command; the key parse accepts $(basename "$rule_file")"
fi

# What the rule says. The uaccess tag is acted on by 73-seat-late.rules, so the
# file must sort before it.
name=$(basename "$rule_file")
[[ $name < 73-seat-late.rules ]] || fail "$name sorts after 73-seat-late.rules"
rule=$(grep -v '^[[:space:]]*#' "$rule_file" | grep -v '^[[:space:]]*$')
[ "$(wc -l <<<"$rule")" = 1 ] || fail "$name should hold one rule"
items=$(sed 's/,[[:space:]]*/\n/g' <<<"$rule" | sort)
wanted=$(printf '%s\n' 'SUBSYSTEM=="hidraw"' 'ATTRS{idVendor}=="10c4"' 'ATTRS{idProduct}=="ea80"' 'TAG+="uaccess"' | sort)
[ "$items" = "$wanted" ] || fail "$name's rule is not the bridge's uaccess rule: $rule"

# README.txt gives the one command that installs the rule.
grep -qF "sudo cp $name /etc/udev/rules.d/ && sudo udevadm control --reload" "$folder/README.txt" \
    || fail "README.txt lacks the command that installs $name"
