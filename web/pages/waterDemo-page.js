// The demo page: the demo's picture (or ?picture=URL, or a dropped file) under ripples
// that follow the pointer, in an element of ?size=WxH (else 640x480) that can be resized.
// With ?frames=N it is a repeatable run, as waterRender makes one (?pointer=x,y@f;... and
// ?key=a-b as waterRender takes them): the page then shows only the canvas, at the
// window's size, in its top-left corner, and sets document.documentElement.dataset.kelvra
// to "finished" when it is done.
import {
  decodePictureFile, decodePictureUrl, followElementSize, loadModuleFactory, makeCanvas,
  setState, showLine, startModule,
} from './kelvra-page.js';

const query = new URLSearchParams(location.search);
const scripted = query.has('frames');
const stage = document.getElementById('stage');
const defaultPicture = {url: 'data/fondo.jpg', name: 'fondo.jpg'};


function windowSize() {
  return query.get('size') || `${stage.clientWidth}x${stage.clientHeight}`;
}

// A picture given by a full address (another origin's) keeps it as its name, so that the
// demo names it as it is when it cannot be had.
function isAddress(name) {
  return /^[a-z][a-z0-9+.-]*:/i.test(name);
}

// The demo takes a picture's path as the desktop's does, made absolute against the
// working folder (the module's is "/"); the page hands the picture over under that path.
function kitPath(name) {
  return name.startsWith('/') || isAddress(name) ? name : '/' + name;
}

function demoArguments(pictureName) {
  const args = [];
  if (isAddress(pictureName)) {
    args.push('--page-picture', pictureName);
  } else if (pictureName !== defaultPicture.name) {
    args.push(kitPath(pictureName));
  }
  if (query.has('fit')) args.push('--fit', query.get('fit'));
  args.push('--size', windowSize());
  if (scripted) {
    args.push('--frames', query.get('frames'));
    if (query.has('pointer')) args.push('--pointer', query.get('pointer'));
    for (const keys of query.getAll('key')) args.push('--key', keys);
  }
  return args;
}

// A picture that cannot be had is simply not handed over: the demo then says, once, that
// it could not load it and runs on black, as it does on the desktop.
async function pictureFromUrl(url, name) {
  try {
    return {[name === defaultPicture.name ? name : kitPath(name)]: await decodePictureUrl(url)};
  } catch (reason) {
    return {};
  }
}

let running = null;

async function run(pictures, pictureName) {
  if (running) {
    running.stopFollowing();
    running.module._kelvraStop();
    running.canvas.remove();
  }
  setState('starting');
  const factory = await loadModuleFactory('waterDemo.js');
  const canvas = makeCanvas(stage);
  let started = false;
  const module = await startModule(factory, canvas, demoArguments(pictureName), pictures, {
    onLine: showLine,
    onEvent: (event) => {
      started = started || event === 'started';
      setState(event === 'stopped' ? 'finished' : event);
    },
  });
  // A demo that did not start (no WebGL 2) has no window to resize.
  const stopFollowing = scripted || !started ? () => {} : followElementSize(stage, module);
  running = {module, canvas, stopFollowing};
  window.kelvraModule = module;
  canvas.focus();
}

async function start() {
  if (scripted) document.body.classList.add('scripted');
  const size = query.get('size') || (scripted ? '640x480' : '');
  const [width, height] = size.split('x');
  if (size) {
    stage.style.width = `${width}px`;
    stage.style.height = `${height}px`;
  }
  const given = query.get('picture');
  const picture = given ? {url: given, name: given} : defaultPicture;
  await run(await pictureFromUrl(picture.url, picture.name), picture.name);
}

stage.addEventListener('dragover', (event) => event.preventDefault());
stage.addEventListener('drop', async (event) => {
  event.preventDefault();
  const file = event.dataTransfer.files[0];
  if (!file) return;
  try {
    await run({[kitPath(file.name)]: await decodePictureFile(file)}, file.name);
  } catch (reason) {
    showLine(`waterDemo page: ${file.name}: ${reason.message || reason}`, true);
  }
});

start().catch((reason) => {
  showLine(`waterDemo page: ${reason.message || reason}`, true);
  setState('failed');
});
