// Pixels of the page's canvases against the native lab's PNGs.
// How many pixels of window id's canvas differ from png (a Buffer; -1 when the sizes differ),
// leaving out those inside skip {x, y, w, h} in the canvas's pixels when given. A replay
// viewer's windows are named by data-watch-window instead.
export function differences(page, id, png, skip = null, attribute = 'data-window') {
  return page.evaluate(async (id, png, skip, attribute) => {
    const bytes = Uint8Array.from(atob(png), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], {type: 'image/png'}),
                                           {colorSpaceConversion: 'none', premultiplyAlpha: 'none'});
    const c = document.querySelector(`canvas[${attribute}="${id}"]`);
    if (bitmap.width !== c.width || bitmap.height !== c.height) return -1;
    const ref = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
    ref.drawImage(bitmap, 0, 0);
    const a = ref.getImageData(0, 0, c.width, c.height).data;
    const b = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let n = 0;
    for (let i = 0; i < a.length; i += 4) {
      if (skip) {
        const x = (i / 4) % c.width, y = Math.floor(i / 4 / c.width);
        if (x >= skip.x && y >= skip.y && x < skip.x + skip.w && y < skip.y + skip.h) continue;
      }
      if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) n++;
    }
    return n;
  }, id, png.toString('base64'), skip, attribute);
}
