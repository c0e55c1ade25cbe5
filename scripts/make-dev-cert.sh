#!/usr/bin/env bash
# Makes the certificates of the local development server (build/bin/escape-devserver):
#   ca.crt / ca.key          a local certificate authority, made for this machine only
#   server.crt / server.key  the server's certificate for localhost, 127.0.0.1 and ::1, signed by it
# The game trusts only that authority, through the setting tls.ca_file = <dir>/ca.crt; certificate
# checks stay on everywhere.
#
# usage: scripts/make-dev-cert.sh [DIR]     (default: build/devcert under the repository)
#
# Idempotent: a valid pair (the server certificate verifies against the CA, covers the loopback
# names and is not about to expire) is kept as it is; a missing or stale server certificate is
# made again with the existing CA; a missing or stale CA makes both new.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$root/build/devcert}"
mkdir -p "$dir"
dir="$(cd "$dir" && pwd)"

command -v openssl >/dev/null || { echo "make-dev-cert: openssl is not installed" >&2; exit 1; }

ca_crt="$dir/ca.crt" ca_key="$dir/ca.key"
srv_crt="$dir/server.crt" srv_key="$dir/server.key"
min_valid=$((7 * 24 * 3600))  # renew what expires within a week

ca_ok() {
    [ -s "$ca_crt" ] && [ -s "$ca_key" ] &&
        openssl x509 -in "$ca_crt" -noout -checkend "$min_valid" >/dev/null 2>&1 &&
        # the key belongs to the certificate
        [ "$(openssl x509 -in "$ca_crt" -noout -pubkey 2>/dev/null)" = \
          "$(openssl pkey -in "$ca_key" -pubout 2>/dev/null)" ]
}

server_ok() {
    [ -s "$srv_crt" ] && [ -s "$srv_key" ] &&
        openssl x509 -in "$srv_crt" -noout -checkend "$min_valid" >/dev/null 2>&1 &&
        openssl verify -CAfile "$ca_crt" -purpose sslserver "$srv_crt" >/dev/null 2>&1 &&
        openssl x509 -in "$srv_crt" -noout -ext subjectAltName 2>/dev/null |
            grep -q "DNS:localhost, IP Address:127.0.0.1" &&
        [ "$(openssl x509 -in "$srv_crt" -noout -pubkey 2>/dev/null)" = \
          "$(openssl pkey -in "$srv_key" -pubout 2>/dev/null)" ]
}

tmp="$(mktemp -d "$dir/.tmp.XXXXXX")"
trap 'rm -rf "$tmp"' EXIT
umask 077

made=""
if ! ca_ok; then
    openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$tmp/ca.key" 2>/dev/null
    openssl req -x509 -new -key "$tmp/ca.key" -sha256 -days 3650 \
        -subj "/O=Escape game development/CN=Escape devserver local CA ($(hostname -s 2>/dev/null || echo local))" \
        -addext "basicConstraints=critical,CA:TRUE,pathlen:0" \
        -addext "keyUsage=critical,keyCertSign,cRLSign" \
        -addext "subjectKeyIdentifier=hash" \
        -out "$tmp/ca.crt"
    mv "$tmp/ca.key" "$ca_key"
    mv "$tmp/ca.crt" "$ca_crt"
    rm -f "$srv_crt"  # a new CA invalidates the old server certificate
    made="CA and "
fi

if ! server_ok; then
    openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$tmp/server.key" 2>/dev/null
    openssl req -new -key "$tmp/server.key" -subj "/O=Escape game development/CN=localhost" \
        -out "$tmp/server.csr"
    cat >"$tmp/server.ext" <<'EOF'
basicConstraints=critical,CA:FALSE
keyUsage=critical,digitalSignature,keyEncipherment
extendedKeyUsage=serverAuth
subjectAltName=DNS:localhost,IP:127.0.0.1,IP:::1
subjectKeyIdentifier=hash
authorityKeyIdentifier=keyid,issuer
EOF
    openssl x509 -req -in "$tmp/server.csr" -CA "$ca_crt" -CAkey "$ca_key" \
        -set_serial "0x$(openssl rand -hex 16)" -sha256 -days 825 \
        -extfile "$tmp/server.ext" -out "$tmp/server.crt" 2>/dev/null
    mv "$tmp/server.key" "$srv_key"
    mv "$tmp/server.crt" "$srv_crt"
    made="${made}server certificate "
fi

# Certificates are public; the keys stay private to their owner.
chmod 644 "$ca_crt" "$srv_crt"
chmod 600 "$ca_key" "$srv_key"

if [ -n "$made" ]; then
    echo "make-dev-cert: made ${made}in $dir"
else
    echo "make-dev-cert: certificates in $dir are valid, kept"
fi
echo "make-dev-cert: the game trusts them with: tls.ca_file = $ca_crt"
