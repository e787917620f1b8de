// The effect page's sound (?audio=URL): the file decoded by the browser and played, looping,
// through the Web Audio API, and read by AnalyserNodes set as the desktop's analysis is
// (ofSoundAnalyser: a Blackman window over fftSize samples, smoothed by 0.8 over the
// previous analysis, -100..-30 dB), at the desktop's 44100 samples a second so that a bin is
// the same band of frequencies on both. The module reads it through globalThis.kelvraPageSound
// (web/common/PlayerSoundPage.cpp): once per frame nextFrame(), then the samples and spectra
// its sound images ask for, each analysis made once a frame.

const sampleRate = 44100;
const smoothing = 0.8;
const minimumDecibels = -100;
const maximumDecibels = -30;
const smallestFftSize = 32;

function fftSizeFor(count) {
  let size = smallestFftSize;
  while (size < count) size *= 2;
  return size;
}

class PageSound {
  constructor(context, buffer) {
    this.context = context;
    this.channels = buffer.numberOfChannels;
    this.source = new AudioBufferSourceNode(context, {buffer, loop: true});
    this.splitter = new ChannelSplitterNode(context, {numberOfOutputs: this.channels});
    this.source.connect(this.splitter);
    // The page is heard as it is seen.
    this.source.connect(context.destination);
    this.analysers = new Map();
    this.frame = 0;
    this.source.start();
  }

  nextFrame() {
    ++this.frame;
  }

  // An analyser of a channel (-1: the channels mixed down, which for one or two channels is
  // their mean, as the desktop's -1 is) and size, made when first asked for.
  analyser(channel, fftSize) {
    const key = `${channel}:${fftSize}`;
    let entry = this.analysers.get(key);
    if (!entry) {
      const node = new AnalyserNode(this.context, {
        fftSize, smoothingTimeConstant: smoothing, minDecibels: minimumDecibels,
        maxDecibels: maximumDecibels, channelCount: 1, channelCountMode: 'explicit',
      });
      if (channel < 0) this.source.connect(node);
      else this.splitter.connect(node, channel);
      entry = {node, decibels: new Float32Array(fftSize / 2), samples: new Float32Array(fftSize),
               spectrumFrame: -1, samplesFrame: -1};
      this.analysers.set(key, entry);
    }
    return entry;
  }

  // The `count` newest samples, oldest first, into heap[at...].
  samples(channel, count, heap, at) {
    const entry = this.analyser(channel, fftSizeFor(count));
    if (entry.samplesFrame !== this.frame) {
      entry.node.getFloatTimeDomainData(entry.samples);
      entry.samplesFrame = this.frame;
    }
    heap.set(entry.samples.subarray(entry.samples.length - count), at);
  }

  // The first `count` bins of the analysis of 2 `bins` samples, each as 0..1 over the
  // decibel range (getByteFrequencyData's value before it is rounded down), into heap[at...].
  spectrum(channel, bins, count, heap, at) {
    const entry = this.analyser(channel, 2 * bins);
    // Each call in a new render quantum smooths once more, so a frame asks once.
    if (entry.spectrumFrame !== this.frame) {
      entry.node.getFloatFrequencyData(entry.decibels);
      entry.spectrumFrame = this.frame;
    }
    const range = maximumDecibels - minimumDecibels;
    for (let k = 0; k < count; ++k) {
      const level = (entry.decibels[k] - minimumDecibels) / range;
      heap[at + k] = Math.min(1, Math.max(0, level));
    }
  }
}

// Decodes and starts the sound; gives why not when it cannot be had. A browser that waits for
// the visitor before it plays sound resumes at the first press or key.
export async function startPageSound(blob) {
  const context = new AudioContext({sampleRate});
  let buffer;
  try {
    buffer = await context.decodeAudioData(await blob.arrayBuffer());
  } catch (reason) {
    context.close();
    throw new Error(`not a sound the browser decodes (${reason.message || reason})`);
  }
  globalThis.kelvraPageSound = new PageSound(context, buffer);
  if (context.state !== 'running') {
    const resume = () => context.resume();
    document.addEventListener('pointerdown', resume, {once: true});
    document.addEventListener('keydown', resume, {once: true});
  }
  return context.state;
}
