// A static server for the web page on 127.0.0.1 (scripts/web, the browser test, the benchmark).
//
//   node scripts/web-serve.mjs DIR [PORT]    serves DIR and prints its address (PORT 0: any free one)
import { createServer } from "node:http";
import { readFile, stat } from "node:fs/promises";
import { extname, join, normalize, resolve } from "node:path";
import { gzipSync } from "node:zlib";
import { pathToFileURL } from "node:url";

const types = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css",
  ".wasm": "application/wasm", ".data": "application/octet-stream", ".png": "image/png",
};

// Serves `root` at a port of 127.0.0.1; gzips every answer when `gzip` is set and the browser
// accepts it, as a static host would.
export async function serve(root, { port = 0, gzip = false } = {}) {
  const base = resolve(root);
  const server = createServer(async (req, res) => {
    try {
      const url = new URL(req.url, "http://127.0.0.1");
      let path = normalize(decodeURIComponent(url.pathname));
      if (path.endsWith("/")) path += "index.html";
      const file = join(base, path);
      if (!file.startsWith(base + "/") || !(await stat(file)).isFile()) throw new Error("not served");
      let body = await readFile(file);
      const headers = { "Content-Type": types[extname(file)] || "application/octet-stream", "Cache-Control": "no-cache" };
      if (gzip && /\bgzip\b/.test(req.headers["accept-encoding"] || "")) {
        body = gzipSync(body, { level: 9 });
        headers["Content-Encoding"] = "gzip";
      }
      headers["Content-Length"] = body.length;
      res.writeHead(200, headers);
      res.end(req.method === "HEAD" ? undefined : body);
    } catch {
      res.writeHead(404, { "Content-Type": "text/plain" });
      res.end("not found");
    }
  });
  await new Promise((ok, fail) => {
    server.once("error", fail);
    server.listen(port, "127.0.0.1", ok);
  });
  const origin = `http://127.0.0.1:${server.address().port}`;
  return { url: origin + "/", origin, close: () => server.close() };
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [dir, port = "8080"] = process.argv.slice(2);
  if (!dir) {
    console.error("usage: node scripts/web-serve.mjs DIR [PORT]");
    process.exit(2);
  }
  try {
    const s = await serve(dir, { port: Number(port) });
    console.log(`Velmora: ${s.url}  (Ctrl-C stops it)`);
  } catch (e) {
    console.error(`web-serve: cannot serve on 127.0.0.1:${port}: ${e.message}`);
    process.exit(1);
  }
}
