// KelvraWater: ripples over a picture, in any element of a page.
//
//   import {KelvraWater} from './kelvra-water.js';
//   const water = await KelvraWater.attach(document.querySelector('#hero'), {
//     picture: 'photo.jpg',   // a picture of the page's origin (default: the demo's)
//     fit: 'cover',           // 'cover' (default), 'contain' or 'none'
//     damping: 0.99,          // how long ripples last, 0 to 1 (default 0.995)
//     brush: {radius: 8, grey: 125},  // the pointer's brush (or just a radius)
//     resolution: 0.5,        // the height field's scale of the picture, or a width in pixels
//   });
//   water.drop(x, y, radius, strength);  // a drop at (x, y) in the element's pixels,
//                                        // strength the height from 0 to 1
//   water.pause(); water.play();
//   water.destroy();                     // the canvas, the GL context and the module go
//
// The water fills the element and follows its size; the ripples follow the pointer and
// touches over it. attach() rejects, with the reason, when the picture cannot be had or
// the browser lacks WebGL 2 with float colour buffers.
import {
  decodePictureUrl, followElementSize, loadModuleFactory, makeCanvas, startModule,
} from './kelvra-page.js';

const defaultPicture = new URL('data/fondo.jpg', import.meta.url).href;

function moduleArguments(pictureName, options, width, height) {
  const args = ['--picture', pictureName, '--fit', options.fit || 'cover',
                '--size', `${width}x${height}`];
  if (options.damping !== undefined) args.push('--damping', String(options.damping));
  if (options.resolution !== undefined) args.push('--resolution', String(options.resolution));
  if (options.brush !== undefined) {
    const brush = typeof options.brush === 'number' ? {radius: options.brush} : options.brush;
    args.push('--brush', brush.grey === undefined ? `${brush.radius}`
                                                  : `${brush.radius},${brush.grey}`);
  }
  return args;
}

class Water {
  constructor(element, canvas, module) {
    this.element = element;
    this.canvas = canvas;
    this.module = module;
    this.stopFollowing = followElementSize(element, module);
  }

  drop(x, y, radius = 10, strength = 0.5) {
    if (this.module) this.module._kelvraDrop(x, y, radius, strength);
  }

  pause() {
    if (this.module) this.module._kelvraPause();
  }

  play() {
    if (this.module) this.module._kelvraPlay();
  }

  // Ends the water: its GL objects, the context and the canvas go, and nothing of the
  // module is held any more, so the browser frees its memory.
  destroy() {
    if (!this.module) return;
    this.stopFollowing();
    this.module._kelvraStop();
    const context = this.canvas.getContext('webgl2');
    const loser = context && context.getExtension('WEBGL_lose_context');
    if (loser) loser.loseContext();
    this.canvas.remove();
    this.module = null;
    this.canvas = null;
  }
}

export const KelvraWater = {
  async attach(element, options = {}) {
    const pictureUrl = options.picture || defaultPicture;
    const picture = await decodePictureUrl(pictureUrl);
    const factory = await loadModuleFactory('kelvra-water-module.js', 'KelvraWaterModule');
    const width = Math.max(1, element.clientWidth), height = Math.max(1, element.clientHeight);
    const canvas = makeCanvas(element);
    const lines = [];
    let started = false;
    // main() runs to its start, or fails, before startModule() returns.
    const module = await startModule(
        factory, canvas, moduleArguments(pictureUrl, options, width, height),
        {[pictureUrl]: picture}, {
          onLine: (text, isError) => {
            (isError ? console.error : console.log)(text);
            if (isError) lines.push(text);
          },
          onEvent: (event) => { started = started || event === 'started'; },
        });
    if (!started) {
      canvas.remove();
      throw new Error(lines.join('\n') || 'the water did not start');
    }
    return new Water(element, canvas, module);
  },
};
