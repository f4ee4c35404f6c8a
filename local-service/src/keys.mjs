// The signing key pair of the service's tokens. In memory for a run without a
// data folder; otherwise made at first start and kept beside the data, readable
// by the owner only.
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { exportJWK, generateKeyPair, importJWK, calculateJwkThumbprint } from 'jose';

const ALG = 'ES256';

async function fromJwks(privateJwk, publicJwk) {
  return {
    alg: ALG,
    kid: publicJwk.kid,
    privateKey: await importJWK(privateJwk, ALG),
    publicKey: await importJWK(publicJwk, ALG),
  };
}

async function freshJwks() {
  const { privateKey, publicKey } = await generateKeyPair(ALG, { extractable: true });
  const publicJwk = await exportJWK(publicKey);
  publicJwk.kid = await calculateJwkThumbprint(publicJwk);
  const privateJwk = { ...(await exportJWK(privateKey)), kid: publicJwk.kid };
  return { privateJwk, publicJwk };
}

export async function loadKeys(dataDir) {
  if (!dataDir) {
    const { privateJwk, publicJwk } = await freshJwks();
    return fromJwks(privateJwk, publicJwk);
  }
  mkdirSync(dataDir, { recursive: true, mode: 0o700 });
  const file = join(dataDir, 'signing-key.json');
  if (existsSync(file)) {
    chmodSync(file, 0o600);
    let stored;
    try {
      stored = JSON.parse(readFileSync(file, 'utf8'));
    } catch (e) {
      throw new Error(`The signing key file ${file} is unreadable (${e.message}); move it away to make a new key`);
    }
    return fromJwks(stored.privateJwk, stored.publicJwk);
  }
  const jwks = await freshJwks();
  writeFileSync(file, JSON.stringify(jwks), { mode: 0o600, flag: 'wx' });
  chmodSync(file, 0o600);
  return fromJwks(jwks.privateJwk, jwks.publicJwk);
}
