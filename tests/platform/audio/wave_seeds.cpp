// Writes the seed files of the sound file fuzz target into the folder given as argument.
#include <cstdio>
#include <string>
#include <vector>

#include "src/platform/audio/wave.h"

int main(int argc, char** argv) {
  using namespace gumo::audio;
  if (argc < 2) return 2;
  std::string dir = argv[1];
  int16_t pcm[64];
  for (int i = 0; i < 64; ++i) pcm[i] = int16_t(i * 300 - 9000);
  // Start 4 and length 20 end at frame 24, inside both files that carry the loop: 128 bytes of
  // 16-bit stereo are 32 frames, 40 bytes of 8-bit mono are 40.
  WaveLoop loop{4, 20};
  std::vector<std::vector<uint8_t>> files = {
      WriteWaveFile({kWaveTagPcm, 1, 22050, 0, 0, 16}, pcm, sizeof pcm),
      WriteWaveFile({kWaveTagPcm, 2, 48000, 0, 0, 16}, pcm, sizeof pcm, &loop),
      WriteWaveFile({kWaveTagPcm, 1, 8000, 0, 0, 8}, pcm, 40, &loop),
      WriteWaveFile({kWaveTagFloat, 1, 44100, 0, 0, 32}, pcm, sizeof pcm),
  };
  for (size_t i = 0; i < files.size(); ++i) {
    std::string path = dir + "/seed" + std::to_string(i) + ".wav";
    // fopen does not create folders, so a missing one ends the run with exit code 1.
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return 1;
    std::fwrite(files[i].data(), 1, files[i].size(), f);
    std::fclose(f);
  }
  return 0;
}
