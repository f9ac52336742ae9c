#!/usr/bin/env bash
# Installs Debian's TeX Live documentation as a development corpus of real typeset PDFs, on demand
# only (the setup never installs it). The papers are the default; books and manuals are asked for.
#   bash tools/pdf-corpus/install.sh           # papers: journal, conference and thesis classes
#   bash tools/pdf-corpus/install.sh --books   # and manuals and books
#   bash tools/pdf-corpus/install.sh --all     # and the large collection of package manuals
# The PDFs land under /usr/share/doc/texlive-doc/; `node tools/pdf-corpus/corpus.mjs list` lists them.
set -euo pipefail

papers=(texlive-publishers-doc)
books=(texlive-latex-recommended-doc texlive-humanities-doc)
extra=(texlive-latex-extra-doc)

case "${1:-}" in
  '') packages=("${papers[@]}") ;;
  --books) packages=("${papers[@]}" "${books[@]}") ;;
  --all) packages=("${papers[@]}" "${books[@]}" "${extra[@]}") ;;
  *) echo "usage: bash tools/pdf-corpus/install.sh [--books | --all]" >&2; exit 2 ;;
esac

if [[ $(id -u) != 0 ]]; then
  echo "pdf corpus: apt-get needs root; run this as root" >&2
  exit 1
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f '${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
if [[ ${#missing[@]} -eq 0 ]]; then
  echo "pdf corpus: ${packages[*]} already installed"
  exit 0
fi

# A machine whose package lists were never fetched knows none of the packages yet.
apt-cache show --no-all-versions "${missing[0]}" >/dev/null 2>&1 || apt-get update -qq
for package in "${missing[@]}"; do
  size=$(apt-cache show --no-all-versions "$package" | awk '/^Size:/ { printf "%d MB", $2 / 1e6 }')
  echo "pdf corpus: installing $package ($size to fetch)"
done
# Another install holding dpkg's lock is waited for instead of failing at once.
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=1200 "${missing[@]}"
