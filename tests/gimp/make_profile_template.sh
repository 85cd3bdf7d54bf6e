#!/usr/bin/env bash
# Lets GIMP make a profile once (with the plug-in of the build registered), so
# that each GIMP test starts from a copy of it: a start in an empty profile
# takes about twice as long.
#   make_profile_template.sh TEMPLATE_DIR PLUG_INS
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/gimp_session.sh"
template=$1
export ZQ_GIMP_PLUGINS=$2 ZQ_GIMP_TEMPLATE=
session=$template.session
zq_gimp_session "$session"
echo '(gimp-message "ZQ-PROFILE-READY")' > "$session/job.scm"
zq_gimp_batch "$session" "$session/job.scm" "$session/gimp.log" || exit 1
if ! zq_gimp_marked "$session/gimp.log" "ZQ-PROFILE-READY"; then
    cat "$session/gimp.log" >&2
    exit 1
fi
rm -rf "$template"
mv "$session/profile" "$template"
rm -rf "$session"
echo "profile made in $template"
