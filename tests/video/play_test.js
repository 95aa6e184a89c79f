// SPDX-License-Identifier: MIT
// The videos pelluna-render writes, as players see them: ffprobe reads the
// container's structure, and headless chromium plays each file in a
// <video>, whose first and last frames, drawn to a canvas, must be as
// close to the exact frames as ffmpeg's own decoding of the same file
// (within 3 dB), which they are only if the colour signalling is read.
//   node play_test.js --render pelluna-render --work DIR
'use strict';
const {execFileSync} = require('child_process');
const fs = require('fs');
const path = require('path');
const {launch, openPage} = require('../web/devtools.js');

const TICKS = 60;
const FRAMES = TICKS + 1;
const FRAME_S = 0.030;
const RUN = ['--ticks', String(TICKS), '--click', '0:160,112', '--click', '30:60,50'];
// The outputs, each with the codec ffprobe must find and the chroma siting
// it reads: centred where the bitstream or the container can say it (AV1's
// sequence header cannot, and MP4 has no field for it).
const MP4 = 'mov,mp4,m4a,3gp,3g2,mj2';
const VIDEOS = [
  {name: 'vp9.webm', args: [], codec: 'vp9', format: 'matroska,webm', siting: 'center'},
  {name: 'h264.mp4', args: [], codec: 'h264', format: MP4, siting: 'center'},
  {name: 'av1.mp4', args: ['--codec', 'av1'], codec: 'av1', format: MP4, siting: 'unspecified'},
  {name: 'av1.webm', args: ['--codec', 'av1'], codec: 'av1', format: 'matroska,webm',
   siting: 'center'},
];

function options(argv) {
  const opts = {};
  for (let i = 0; i < argv.length; i += 2) opts[argv[i].replace(/^--/, '')] = argv[i + 1];
  for (const k of ['render', 'work']) if (!opts[k]) throw new Error(`--${k} is required`);
  return opts;
}

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
}

// PSNR over all bytes of two RGB buffers of the same size.
function psnr(a, b) {
  if (a.length !== b.length || a.length === 0) return 0;
  let sum = 0;
  for (let i = 0; i < a.length; i++) sum += (a[i] - b[i]) ** 2;
  return sum === 0 ? 99 : 10 * Math.log10(255 * 255 * a.length / sum);
}

function run(cmd, args) { return execFileSync(cmd, args, {maxBuffer: 1 << 28}); }

// Frame n of a video (or a PNG), decoded by ffmpeg to packed RGB. The
// conversion is named, BT.709 limited range, so it is the right one
// whatever the file says.
function ffmpegFrame(file, n) {
  const vf = `select=eq(n\\,${n}),scale=in_color_matrix=bt709:in_range=tv:out_range=pc:` +
             'flags=bicubic+accurate_rnd+full_chroma_int,format=rgb24';
  return run('ffmpeg', ['-v', 'error', '-i', file, '-vf', vf, '-frames:v', '1', '-f', 'rawvideo', '-']);
}
function pngRgb(file) {
  return run('ffmpeg', ['-v', 'error', '-i', file, '-f', 'rawvideo', '-pix_fmt', 'rgb24', '-']);
}

function probe(video, file) {
  const info = JSON.parse(run('ffprobe', ['-v', 'error', '-count_frames', '-show_streams',
                                          '-show_format', '-of', 'json', file]).toString());
  const s = info.streams[0];
  const tag = video.name;
  check(info.streams.length === 1 && s.codec_type === 'video', `${tag}: one video stream`);
  check(info.format.format_name === video.format, `${tag}: container ${info.format.format_name}`);
  check(s.codec_name === video.codec, `${tag}: codec ${s.codec_name}`);
  check(s.width === 320 && s.height === 224, `${tag}: ${s.width} x ${s.height}`);
  check(s.pix_fmt === 'yuv420p', `${tag}: ${s.pix_fmt}`);
  const colour = [s.color_space, s.color_primaries, s.color_transfer, s.color_range].join(' ');
  check(colour === 'bt709 bt709 bt709 tv', `${tag}: colour ${colour}`);
  const siting = s.chroma_location || 'unspecified';  // JSON leaves an unspecified one out
  check(siting === video.siting, `${tag}: chroma ${siting}`);
  check(Number(s.nb_read_frames) === FRAMES, `${tag}: ${s.nb_read_frames} frames`);
  const duration = Number(info.format.duration);
  check(Math.abs(duration - FRAMES * FRAME_S) < 0.0005, `${tag}: duration ${duration} s`);
  const times = run('ffprobe', ['-v', 'error', '-show_entries', 'packet=pts_time,duration_time',
                                '-of', 'csv=p=0', file]).toString().trim().split('\n');
  const pts = times.map((l) => Number(l.split(',')[0])).sort((a, b) => a - b);
  const exact = pts.length === FRAMES && pts.every((t, i) => Math.abs(t - i * FRAME_S) < 0.0005);
  check(exact, `${tag}: packets at 0, 30, 60 ... ms`);
}

// The first and last frames as chromium draws them, packed RGB, and the
// duration it reports. The file goes in as a blob: same origin, so the
// canvas can be read.
async function play(page, file) {
  const data = fs.readFileSync(file).toString('base64');
  const type = file.endsWith('.webm') ? 'video/webm' : 'video/mp4';
  return page.evaluate(`(async () => {
    const bytes = Uint8Array.from(atob('${data}'), (c) => c.charCodeAt(0));
    const video = document.createElement('video');
    video.muted = true;
    video.src = URL.createObjectURL(new Blob([bytes], {type: '${type}'}));
    await new Promise((ok, fail) => {
      video.onloadeddata = ok;
      video.onerror = () => fail(new Error('cannot play: ' + (video.error && video.error.message)));
    });
    const canvas = document.createElement('canvas');
    canvas.width = video.videoWidth;
    canvas.height = video.videoHeight;
    const g = canvas.getContext('2d');
    // After a seek the frame may reach the compositor late on a busy
    // machine: wait for it to be presented, and until drawing it paints
    // (an undrawn canvas is transparent; a video frame never is).
    const grab = async (t) => {
      const presented = new Promise((ok) => video.requestVideoFrameCallback(ok));
      await new Promise((ok) => { video.onseeked = ok; video.currentTime = t; });
      await Promise.race([presented, new Promise((ok) => setTimeout(ok, 2000))]);
      let rgba;
      for (let i = 0; i < 50; i++) {
        g.clearRect(0, 0, canvas.width, canvas.height);
        g.drawImage(video, 0, 0);
        rgba = g.getImageData(0, 0, canvas.width, canvas.height).data;
        if (rgba[3] === 255) break;
        await new Promise((ok) => setTimeout(ok, 100));
      }
      let s = '';
      for (let i = 0; i < rgba.length; i += 4) s += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2]);
      return btoa(s);
    };
    const first = await grab(0);
    const last = await grab(video.duration - ${FRAME_S / 2});
    return {duration: video.duration, width: video.videoWidth, height: video.videoHeight, first, last};
  })()`);
}

async function main() {
  const opts = options(process.argv.slice(2));
  fs.rmSync(opts.work, {recursive: true, force: true});
  fs.mkdirSync(opts.work, {recursive: true});
  const at = (n) => path.join(opts.work, n);
  run(opts.render, [...RUN, '--out', at('frames') + '/']);
  const help = run(opts.render, ['--help']).toString();
  const exact = [pngRgb(at('frames/frame-00000.png')),
                 pngRgb(at(`frames/frame-${String(TICKS).padStart(5, '0')}.png`))];
  const browser = await launch();
  try {
    const page = await openPage(browser, 'about:blank');
    for (const video of VIDEOS) {
      const ext = path.extname(video.name);
      // A format or codec this build does not offer yet is not tested;
      // one it offers must pass.
      if (!help.includes(`NAME${ext}`) || (video.args.length && !help.includes('av1'))) {
        console.log(`skip ${video.name}: not offered by this build`);
        continue;
      }
      const file = at(video.name);
      run(opts.render, [...RUN, ...video.args, '--out', file]);
      probe(video, file);
      let shown;
      try {
        shown = await play(page, file);
      } catch (e) {
        check(false, `${video.name}: chromium plays it (${e.message.split('\n')[0]})`);
        continue;
      }
      check(Math.abs(shown.duration - FRAMES * FRAME_S) <= FRAME_S,
            `${video.name}: chromium's duration ${shown.duration} s`);
      check(shown.width === 320 && shown.height === 224,
            `${video.name}: chromium shows ${shown.width} x ${shown.height}`);
      [shown.first, shown.last].forEach((b64, i) => {
        const drawn = Buffer.from(b64, 'base64');
        const decoded = ffmpegFrame(file, i === 0 ? 0 : TICKS);
        const dbChromium = psnr(drawn, exact[i]), dbFfmpeg = psnr(decoded, exact[i]);
        const which = i === 0 ? 'first' : 'last';
        fs.writeFileSync(at(`${video.name}.${which}.chromium.rgb`), drawn);
        check(dbChromium >= dbFfmpeg - 3,
              `${video.name}: ${which} frame ${dbChromium.toFixed(2)} dB in chromium, ` +
              `${dbFfmpeg.toFixed(2)} dB through ffmpeg`);
      });
    }
  } finally {
    await browser.close();
  }
  if (failures) {
    console.log(`${failures} checks failed; chromium's frames (raw RGB 320 x 224) in ${opts.work}`);
    process.exit(1);
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
