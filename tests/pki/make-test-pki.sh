#!/usr/bin/env bash
# Makes the test PKI in OUTDIR, fresh at every run (existing files are
# overwritten).  Nothing made here is ever committed.
#
#   ca.pem ca.der ca.key              test root CA (installed into the Wine
#                                     prefix's Root store by trust_root.exe)
#   server.pem server.key             localhost, serverAuth,
#                                     SAN DNS:localhost IP:127.0.0.1, by the CA
#   self.pem self.key                 self-signed localhost (clients refuse it)
#   codesign.pem codesign.key         codeSigning, by the CA (publisher A)
#   codesign-b.pem codesign-b.key     codeSigning, by the CA, another subject
#                                     (publisher B)
#   noeku.pem noeku.key               serverAuth only (no codeSigning), by the CA
#   untrusted-ca.pem untrusted-ca.key a second root, never installed anywhere
#   untrusted-codesign.pem .key       codeSigning, by the untrusted root
#
# Every certificate: RSA 2048, SHA-256, valid from one day ago for ten years.
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: $0 OUTDIR" >&2
    exit 2
fi
out=$1
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Quiet on success; on failure the tool's messages are shown.
run() {
    if ! "$@" >"$work/log" 2>&1; then
        echo "$0: failed: $*" >&2
        cat "$work/log" >&2
        exit 1
    fi
}

start=$(date -u -d '1 day ago' +%Y%m%d%H%M%SZ)
end=$(date -u -d '1 day ago 10 years' +%Y%m%d%H%M%SZ)

cat >"$work/openssl.cnf" <<'EOF'
[ca]
default_ca = test_ca

[test_ca]
database = $ENV::CA_DIR/index.txt
new_certs_dir = $ENV::CA_DIR
serial = $ENV::CA_DIR/serial
policy = any_policy
unique_subject = no
copy_extensions = none
email_in_dn = no

[any_policy]
commonName = supplied
organizationName = optional

[req]
distinguished_name = req_dn
prompt = no

[req_dn]
CN = unused

[root]
basicConstraints = critical, CA:TRUE
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash

[tls_server]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = DNS:localhost, IP:127.0.0.1
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid

[code_signing]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = codeSigning
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid

[server_auth_only]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = serverAuth
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
EOF
export OPENSSL_CONF="$work/openssl.cnf"

# issue NAME SUBJECT EXTENSIONS SIGNER: SIGNER "self" makes a self-signed
# certificate, otherwise it names the issuing CA's files in $work.
issue() {
    local name=$1 subject=$2 extensions=$3 signer=$4
    export CA_DIR="$work/db-$name"
    mkdir -p "$CA_DIR"
    : >"$CA_DIR/index.txt"
    run openssl req -new -newkey rsa:2048 -nodes -sha256 -subj "$subject" \
        -keyout "$work/$name.key" -out "$work/$name.csr"
    local sign
    sign=(-keyfile "$work/$name.key" -selfsign)
    if [ "$signer" != self ]; then
        sign=(-keyfile "$work/$signer.key" -cert "$work/$signer.pem")
    fi
    run openssl ca -batch -notext -md sha256 -rand_serial \
        -startdate "$start" -enddate "$end" -extensions "$extensions" \
        "${sign[@]}" -in "$work/$name.csr" -out "$work/$name.pem"
}

issue ca                 "/O=Vantrel Test/CN=Vantrel Test Root CA"   root             self
issue server             "/O=Vantrel Test/CN=localhost"              tls_server       ca
issue self               "/O=Vantrel Test Self-Signed/CN=localhost"  tls_server       self
issue codesign           "/O=Vantrel Test/CN=Vantrel Test Code Signing" code_signing  ca
issue codesign-b         "/O=Vantrel Test Publisher B/CN=Vantrel Test Code Signing B" code_signing ca
issue noeku              "/O=Vantrel Test/CN=Vantrel Test Server Auth Only" server_auth_only ca
issue untrusted-ca       "/O=Vantrel Untrusted/CN=Vantrel Untrusted Root CA" root     self
issue untrusted-codesign "/O=Vantrel Untrusted/CN=Vantrel Untrusted Code Signing" code_signing untrusted-ca

run openssl x509 -in "$work/ca.pem" -outform DER -out "$work/ca.der"

for name in ca server self codesign codesign-b noeku untrusted-ca untrusted-codesign; do
    cp "$work/$name.pem" "$work/$name.key" "$out/"
    chmod 600 "$out/$name.key"
done
cp "$work/ca.der" "$out/"
