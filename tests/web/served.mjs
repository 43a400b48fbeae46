// The web build served on the loopback and one browser for a file of browser tests: started
// before its first test and closed after its last (a file imports this to have them).
import { after, before } from "node:test";
import { serve } from "../../scripts/serve-web.mjs";
import { BUILD, launch } from "./drive.mjs";

export let browser, site;
before(async () => {
  site = await serve(BUILD);
  browser = await launch();
});
after(async () => {
  await browser?.close();
  site?.server.close();
});
