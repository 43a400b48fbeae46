#!/bin/bash
# Builds the browser's FFmpeg for wasm from Debian's source package: only what the page plays,
# H.264 (8 bits a sample) and AAC in MP4, the long sounds a stage streams (Ogg Vorbis, MP3, PCM
# WAV: music, which any packed stage may carry as it is) and swscale/swresample to convert them,
# about 1 MB less program to download than the full web FFmpeg of scripts/wasm-deps.sh. WebM (VP8,
# VP9), MPEG-4 part 2, high bit depth H.264 videos and Ogg Opus are not decoded in the browser; the
# page's own stage has every video re-encoded as 8-bit H.264 and every sound as Ogg Vorbis
# (app/web/pack_stage.py).
#   W=FOLDER JOBS=N scripts/wasm-ffmpeg.sh     installs into FOLDER/prefix (scripts/build-web.sh)
set -euo pipefail
W=${W:?W names the folder to build in}; P=$W/prefix; mkdir -p "$W/src" && cd "$W/src"
export NODE_PATH=/usr/share/nodejs   # nodesource node does not search Debian's /usr/share/nodejs (acorn)
apt-get source -qq ffmpeg >/dev/null 2>&1
cd ffmpeg-5.1.9
# The H.264 decoder keeps its 8-bit code alone: the dsp tables of 9 to 14 bits weigh 0.5 MB and
# such a stream is refused with "Unsupported bit depth", named in the page's log.
patch -p1 --forward --quiet <<'EOF'
--- a/libavcodec/h264_slice.c
+++ b/libavcodec/h264_slice.c
@@ -979,7 +979,7 @@
         goto fail;
     }
 
-    if (sps->bit_depth_luma < 8 || sps->bit_depth_luma > 14 ||
+    if (sps->bit_depth_luma != 8 ||
         sps->bit_depth_luma == 11 || sps->bit_depth_luma == 13
     ) {
         av_log(h->avctx, AV_LOG_ERROR, "Unsupported bit depth %d\n",
--- a/libavcodec/h264_mb.c
+++ b/libavcodec/h264_mb.c
@@ -810,7 +810,7 @@
             hl_decode_mb_444_simple_8(h, sl);
     } else if (is_complex) {
         hl_decode_mb_complex(h, sl);
-    } else if (h->pixel_shift) {
+    } else if (0) {
         hl_decode_mb_simple_16(h, sl);
     } else
         hl_decode_mb_simple_8(h, sl);
--- a/libavcodec/h264chroma.c
+++ b/libavcodec/h264chroma.c
@@ -40,7 +40,7 @@
 
 av_cold void ff_h264chroma_init(H264ChromaContext *c, int bit_depth)
 {
-    if (bit_depth > 8 && bit_depth <= 16) {
+    if (0) {
         SET_CHROMA(16);
     } else {
         SET_CHROMA(8);
--- a/libavcodec/h264dsp.c
+++ b/libavcodec/h264dsp.c
@@ -73,7 +73,7 @@
     c->h264_add_pixels4_clear = FUNC(ff_h264_add_pixels4, depth);\
     c->h264_add_pixels8_clear = FUNC(ff_h264_add_pixels8, depth)
 
-    if (bit_depth > 8 && bit_depth <= 16) {
+    if (0) {
         ADDPX_DSP(16);
     } else {
         ADDPX_DSP(8);
@@ -132,7 +132,7 @@
         c->h264_h_loop_filter_chroma_mbaff_intra= FUNC(h264_h_loop_filter_chroma422_mbaff_intra, depth);\
     c->h264_loop_filter_strength= NULL;
 
-    switch (bit_depth) {
+    switch (8) {
     case 9:
         H264_DSP(9);
         break;
--- a/libavcodec/h264pred.c
+++ b/libavcodec/h264pred.c
@@ -537,7 +537,7 @@
     h->pred16x16_add[VERT_PRED8x8]= FUNCC(pred16x16_vertical_add          , depth);\
     h->pred16x16_add[ HOR_PRED8x8]= FUNCC(pred16x16_horizontal_add        , depth);\
 
-    switch (bit_depth) {
+    switch (8) {
         case 9:
             H264_PRED(9)
             break;
--- a/libavcodec/h264qpel.c
+++ b/libavcodec/h264qpel.c
@@ -78,7 +78,7 @@
     dspfunc2(avg_h264_qpel, 1,  8, depth);      \
     dspfunc2(avg_h264_qpel, 2,  4, depth)
 
-    switch (bit_depth) {
+    switch (8) {
     default:
         SET_QPEL(8);
         break;
EOF
mkdir -p ../b-ff && cd ../b-ff
emconfigure ../ffmpeg-5.1.9/configure --prefix="$P" --target-os=none --arch=x86_32 --enable-cross-compile \
  --disable-asm --disable-x86asm --disable-inline-asm --disable-stripping --disable-programs --disable-doc --disable-debug \
  --disable-runtime-cpudetect --disable-autodetect --disable-pthreads --disable-network --disable-everything \
  --disable-avdevice --disable-avfilter --disable-postproc --disable-faan \
  --enable-avcodec --enable-avformat --enable-swscale --enable-swresample --enable-decoder=h264,aac \
  --enable-decoder=vorbis,mp3float,pcm_u8,pcm_s16le,pcm_s24le,pcm_s32le,pcm_f32le \
  --enable-demuxer=mov,ogg,mp3,wav --enable-parser=h264,aac,vorbis,mpegaudio --enable-protocol=file \
  --cc=emcc --cxx=em++ --ar=emar --ranlib=emranlib --nm=emnm --dep-cc=emcc >../ff.cfg.log 2>&1
make -j"${JOBS:-$(nproc)}" >../ff.build.log 2>&1 && make install >/dev/null && echo "built the browser's ffmpeg"
