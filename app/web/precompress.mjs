// Writes beside each file of the static folder that is named by its content's hash and
// compresses (the program, its glue, the stage's list and its text files, the typefaces) a
// Brotli-compressed copy, FILE.br, for a host that sends it where the browser accepts Brotli
// (scripts/serve-web.mjs does): the program is a quarter smaller than gzip-compressed. Files
// that keep their names across builds are left to the host's own compression, so that no copy
// can be older than its file. The service worker's list leaves the copies out.
//   node app/web/precompress.mjs FOLDER
import { readdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { brotliCompressSync, constants } from "node:zlib";

const COMPRESSES = /(^|\/)(s\/[0-9a-f]{20}|[a-z]+-[0-9a-f]{20})\.(wasm|js|json|ttf|otf)$/;
const walk = dir => readdirSync(dir).flatMap(f => statSync(join(dir, f)).isDirectory() ? walk(join(dir, f)) : [join(dir, f)]);
let raw = 0, packed = 0;
for (const file of walk(process.argv[2]).filter(f => COMPRESSES.test(f))) {
  const body = readFileSync(file);
  const br = brotliCompressSync(body, { params: { [constants.BROTLI_PARAM_QUALITY]: 11,
    [constants.BROTLI_PARAM_LGWIN]: 24, [constants.BROTLI_PARAM_SIZE_HINT]: body.length } });
  writeFileSync(file + ".br", br);
  raw += body.length;
  packed += br.length;
}
console.log(`brotli: ${(raw / 1e6).toFixed(2)} MB of text and program in ${(packed / 1e6).toFixed(2)} MB`);
