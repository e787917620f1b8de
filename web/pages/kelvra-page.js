// What the pages share: loading a compiled module, decoding pictures with the browser's
// own decoders, and starting a module on a canvas with its arguments and pictures.

const loadedScripts = new Map();

// A line of the module's log: on the console, and an error also under the canvas, in the
// page's element #messages.
export function showLine(text, isError) {
  if (isError) {
    console.error(text);
    document.getElementById('messages').textContent += text + '\n';
  } else {
    console.log(text);
  }
}

// How far the page has come (loading, running, finished, failed), where a test reads it.
export function setState(state) {
  document.documentElement.dataset.kelvra = state;
}

// The factory a compiled module's script defines (MODULARIZE), loaded once per page.
export function loadModuleFactory(scriptName, factoryName) {
  if (!loadedScripts.has(scriptName)) {
    loadedScripts.set(scriptName, new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = new URL(scriptName, import.meta.url).href;
      script.onload = () => resolve(window[factoryName]);
      script.onerror = () => reject(new Error(`cannot load ${scriptName}`));
      document.head.appendChild(script);
    }));
  }
  return loadedScripts.get(scriptName);
}

// 8-bit RGBA, top row first, as the kit takes pictures; the colours as the file has them.
async function pixelsOf(blob) {
  const bitmap = await createImageBitmap(blob, {
    premultiplyAlpha: 'none', colorSpaceConversion: 'none', imageOrientation: 'none',
  });
  const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
  const context = canvas.getContext('2d');
  context.drawImage(bitmap, 0, 0);
  bitmap.close();
  const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
  return {width: canvas.width, height: canvas.height, rgba: new Uint8Array(data.buffer)};
}

// A picture of the page's own origin; rejects with a reason for any other or a failure.
export async function decodePictureUrl(url) {
  const resolved = new URL(url, document.baseURI);
  if (resolved.origin !== location.origin) {
    throw new Error(`${url} is not on this page's origin`);
  }
  const response = await fetch(resolved);
  if (!response.ok) throw new Error(`${url}: ${response.status} ${response.statusText}`);
  return pixelsOf(await response.blob());
}

export function decodePictureFile(file) {
  return pixelsOf(file);
}

// Starts the module's main() on the canvas with the arguments, after handing it the
// pictures ({name: pixels}) and, for a module built with its file system, the files
// ({absolute path: bytes}). Lines the kit writes go to `onLine(text, isError)`; the
// module's events ("started", "stopped", "failed") to `onEvent`.
export async function startModule(factory, canvas, args, pictures,
                                  {onLine, onEvent, files = {}} = {}) {
  const module = await factory({
    canvas,
    print: (text) => onLine && onLine(text, false),
    printErr: (text) => onLine && onLine(text, true),
    onKelvraEvent: (event) => onEvent && onEvent(event),
  });
  for (const [name, picture] of Object.entries(pictures)) {
    const bytes = picture.rgba.length;
    const at = module._malloc(bytes);
    module.HEAPU8.set(picture.rgba, at);
    module.ccall('kelvraPutPicture', null, ['string', 'number', 'number', 'number'],
                 [name, picture.width, picture.height, at]);
    module._free(at);
  }
  for (const [path, bytes] of Object.entries(files)) {
    module.FS.mkdirTree(path.slice(0, path.lastIndexOf('/')) || '/');
    module.FS.writeFile(path, bytes);
  }
  module.callMain(['--canvas', '#' + canvas.id, ...args]);
  return module;
}

// Keeps the canvas the size of its element (in CSS pixels, one canvas pixel each) and
// tells the module; gives the function that stops following.
export function followElementSize(element, module) {
  const observer = new ResizeObserver(() => {
    const width = Math.max(1, Math.round(element.clientWidth));
    const height = Math.max(1, Math.round(element.clientHeight));
    module._kelvraResize(width, height);
  });
  observer.observe(element);
  return () => observer.disconnect();
}

let canvasCount = 0;

// A fresh canvas inside the element, filling it, with an id of its own.
export function makeCanvas(element) {
  const canvas = document.createElement('canvas');
  canvas.id = `kelvra-canvas-${++canvasCount}`;
  canvas.tabIndex = 0;
  canvas.style.display = 'block';
  // Focused so that keys reach it at once, without the browser's focus ring over the picture.
  canvas.style.outline = 'none';
  element.appendChild(canvas);
  return canvas;
}
