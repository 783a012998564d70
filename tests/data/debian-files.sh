# Sourced by the test-data scripts: real files made by others, taken out of Debian packages
# (apt-get download and dpkg-deb -x, nothing is installed) into a folder, once.
#
#   debian_unpack DEST PACKAGE...    ends the calling script at once when DEST is complete; otherwise
#                                    holds DEST's lock and unpacks the packages under ./root of a
#                                    temporary folder that becomes the current one
#   debian_copy DEST NAME PATH ...   copies each unpacked PATH to DEST/NAME
#   debian_done DEST                 marks DEST complete
# Any failure ends the calling script with an error (it runs with set -euo pipefail).

debian_unpack() {
  local dest=$1
  shift
  mkdir -p "$dest"
  exec 9>"$dest/.lock"
  flock 9
  [ -f "$dest/.complete" ] && exit 0
  debian_work=$(mktemp -d)
  trap 'rm -rf "$debian_work"' EXIT
  cd "$debian_work"
  apt-get download "$@"
  local deb
  for deb in *.deb; do dpkg-deb -x "$deb" root; done
}

debian_copy() {
  local dest=$1
  shift
  while [ $# -gt 0 ]; do
    cp "$2" "$dest/$1"
    shift 2
  done
}

debian_done() {
  touch "$1/.complete"
}
