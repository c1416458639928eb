#!/usr/bin/env bash
# Makes the installer fixtures from one unsigned Windows executable:
#
#   signed.exe     Authenticode (SHA-256) by codesign.pem, chain to the test CA
#                  (publisher A)
#   publisher-b.exe  signed by codesign-b.pem, chain to the same test CA:
#                  trusted, by another publisher
#   unsigned.exe   a plain copy of the input
#   tampered.exe   signed.exe with one byte of its code section changed after
#                  signing (in the section's padding past its virtual size, so
#                  the program still loads and runs the same): the digest no
#                  longer matches
#   untrusted.exe  signed by untrusted-codesign.pem (root never installed)
#   noeku.exe      signed by noeku.pem (test CA, serverAuth only, no
#                  codeSigning); digest and chain are sound, the purpose is not
#
# and, when HOST.exe is given, from the host program the installation tests
# run:
#
#   host-a.exe     HOST.exe signed by codesign.pem (publisher A)
#
# No timestamp is added (there is no network).  Each result is checked with
# osslsigncode verify; a result that does not behave as described fails the
# script.
#
#   sign-installers.sh PKIDIR INPUT.exe OUTDIR [HOST.exe]
set -euo pipefail

if [ $# -ne 3 ] && [ $# -ne 4 ]; then
    echo "usage: $0 PKIDIR INPUT.exe OUTDIR [HOST.exe]" >&2
    exit 2
fi
pki=$1 input=$2 out=$3 host=${4:-}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "$0: $*" >&2
    exit 1
}

# sign CERT_NAME ISSUER_PEM OUTPUT [INPUT]: signs INPUT (default: the
# installer input) with PKI/CERT_NAME.pem and .key; the issuer goes into the
# signature so the chain can be built.
sign() {
    local name=$1 issuer=$2 output=$3 from=${4:-$input}
    cat "$pki/$name.pem" "$issuer" >"$work/$name-chain.pem"
    if ! osslsigncode sign -h sha256 -n "Vantrel Test Installer" \
            -certs "$work/$name-chain.pem" -key "$pki/$name.key" \
            -in "$from" -out "$work/$name.exe" >"$work/log" 2>&1; then
        cat "$work/log" >&2
        fail "signing with $name failed"
    fi
    mv -f "$work/$name.exe" "$output"  # osslsigncode never overwrites
}

# verifies FILE CAFILE: true when osslsigncode accepts the signature
verifies() {
    osslsigncode verify -CAfile "$2" -in "$1" >"$work/verify.log" 2>&1
}

u16() { od -An -tu2 -N2 -j "$2" "$1" | tr -d ' \n'; }
u32() { od -An -tu4 -N4 -j "$2" "$1" | tr -d ' \n'; }

# Prints the file offset of a byte that the Authenticode digest covers but
# that the program never uses: the padding of the first code section between
# its virtual size and its raw size, or else a byte of the DOS stub's message.
unused_code_byte() {
    local file=$1 pe sections opt_size table i entry vsize raw_size raw_ptr flags
    pe=$(u32 "$file" 60)
    [ "$(od -An -c -N4 -j "$pe" "$file" | tr -d ' \n')" = 'PE\0\0' ] \
        || fail "$file is not a PE file"
    sections=$(u16 "$file" $((pe + 6)))
    opt_size=$(u16 "$file" $((pe + 20)))
    table=$((pe + 24 + opt_size))
    for ((i = 0; i < sections; i++)); do
        entry=$((table + 40 * i))
        vsize=$(u32 "$file" $((entry + 8)))
        raw_size=$(u32 "$file" $((entry + 16)))
        raw_ptr=$(u32 "$file" $((entry + 20)))
        flags=$(u32 "$file" $((entry + 36)))
        if (( (flags & 0x20) && raw_size > vsize )); then
            echo $((raw_ptr + vsize))
            return
        fi
    done
    echo 78  # inside "This program cannot be run in DOS mode."
}

cp "$input" "$out/unsigned.exe"
sign codesign "$pki/ca.pem" "$out/signed.exe"
sign codesign-b "$pki/ca.pem" "$out/publisher-b.exe"
signed_ok=(signed publisher-b)
if [ -n "$host" ]; then
    sign codesign "$pki/ca.pem" "$out/host-a.exe" "$host"
    signed_ok+=(host-a)
fi
sign untrusted-codesign "$pki/untrusted-ca.pem" "$out/untrusted.exe"
sign noeku "$pki/ca.pem" "$out/noeku.exe"

cp "$out/signed.exe" "$out/tampered.exe"
offset=$(unused_code_byte "$out/tampered.exe")
old=$(od -An -tu1 -N1 -j "$offset" "$out/tampered.exe" | tr -d ' \n')
printf "\\$(printf '%03o' $(( old ^ 0xff )))" |
    dd of="$out/tampered.exe" bs=1 seek="$offset" conv=notrunc status=none

for name in "${signed_ok[@]}"; do
    verifies "$out/$name.exe" "$pki/ca.pem" \
        || { cat "$work/verify.log" >&2; fail "$name.exe does not verify"; }
done
! verifies "$out/noeku.exe" "$pki/ca.pem" \
    || fail "noeku.exe verifies although its certificate lacks codeSigning"
grep -q "certificate purpose" "$work/verify.log" \
    && ! grep -q MISMATCH "$work/verify.log" \
    || { cat "$work/verify.log" >&2; fail "noeku.exe fails, but not on its purpose alone"; }
verifies "$out/untrusted.exe" "$pki/untrusted-ca.pem" \
    || { cat "$work/verify.log" >&2; fail "untrusted.exe's signature is not intact"; }
! verifies "$out/untrusted.exe" "$pki/ca.pem" \
    || fail "untrusted.exe verifies against the test CA"
! verifies "$out/tampered.exe" "$pki/ca.pem" \
    || fail "tampered.exe still verifies"
grep -q MISMATCH "$work/verify.log" \
    || { cat "$work/verify.log" >&2; fail "tampered.exe fails, but not on its digest"; }
! verifies "$out/unsigned.exe" "$pki/ca.pem" \
    || fail "unsigned.exe has a signature"
