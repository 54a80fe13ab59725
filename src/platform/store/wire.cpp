/*
 * Holds the parts of the wire coding that are not templates: writing and reading texts and blobs,
 * and cutting a byte stream into frame bodies. Feed appends what arrived, and Next is called until
 * it stops answering kFrame.
 */
#include "src/platform/store/wire.h"

#include <cstring>

namespace gumo::store::wire {

void Out::operator()(const std::string& s) {
  // Longer text is cut at kMaxText bytes, which fits the two-byte length and is the most In
  // accepts.
  size_t n = s.size() > kMaxText ? kMaxText : s.size();
  Put(n, 2);
  bytes.insert(bytes.end(), s.begin(), s.begin() + n);
}

void Out::operator()(const std::vector<uint8_t>& b) {
  Put(b.size(), 4);
  bytes.insert(bytes.end(), b.begin(), b.end());
}

uint64_t In::Get(int n) {
  if (!ok_ || end_ - p_ < n) {
    // Fail moves p_ to the end, so later reads fail too and yield 0.
    Fail();
    return 0;
  }
  uint64_t v = 0;
  for (int i = 0; i < n; ++i) v |= uint64_t(p_[i]) << (8 * i);
  p_ += n;
  return v;
}

void In::operator()(std::string& s) {
  uint64_t n = Get(2);
  if (!ok_ || n > kMaxText || n > size_t(end_ - p_)) return Fail();
  s.assign(reinterpret_cast<const char*>(p_), n);
  p_ += n;
}

void In::operator()(std::vector<uint8_t>& b) {
  uint64_t n = Get(4);
  if (!ok_ || n > size_t(end_ - p_)) return Fail();
  b.assign(p_, p_ + n);
  p_ += n;
}

void FrameReader::Feed(const uint8_t* p, size_t n) {
  if (error_ || n == 0) return;
  // Drop consumed bytes before growing, so a long-lived connection keeps a small buffer.
  if (pos_ > 0 && pos_ >= buf_.size() / 2) {
    buf_.erase(buf_.begin(), buf_.begin() + pos_);
    pos_ = 0;
  }
  buf_.insert(buf_.end(), p, p + n);
}

uint32_t FrameReader::PendingLength() const {
  // The length is not range-checked here; Next does that.
  if (error_ || buf_.size() - pos_ < 4) return 0;
  const uint8_t* p = buf_.data() + pos_;
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

FrameReader::Result FrameReader::Next(std::vector<uint8_t>* body) {
  if (error_) return kError;
  size_t avail = buf_.size() - pos_;
  if (avail < 4) return kNeedMore;
  const uint8_t* p = buf_.data() + pos_;
  uint32_t n = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  // Checked before the body arrives, so an oversized frame is refused without being buffered.
  if (n == 0 || n > kMaxFrameBody) {
    error_ = true;
    buf_.clear();
    pos_ = 0;
    return kError;
  }
  if (avail - 4 < n) return kNeedMore;
  body->assign(p + 4, p + 4 + n);
  pos_ += 4 + n;
  if (pos_ == buf_.size()) {
    buf_.clear();
    pos_ = 0;
  }
  return kFrame;
}

}  // namespace gumo::store::wire
