// The track player over GStreamer's playbin. The audio output is the
// library's own choice, or the bin that the caller describes in the syntax of
// gst-launch-1.0 (its pads become the bin's ghost pads). Pictures of a track
// are never shown: they go to a fake sink.
#include "os/TrackPlayer.h"

#include <gst/gst.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "os/Backends.h"

namespace os {
namespace {

// Waits for a state change at load; a track that does not decode by then is
// reported as not playable.
constexpr GstClockTime kLoadTimeout = 10 * GST_SECOND;

void SetWarning(char* warning, const char* text) {
  if (warning) std::snprintf(warning, 256, "%s", text);
}

// True when the element, or an element inside it, was made by the factory.
bool ContainsFactory(GstElement* element, const char* factory) {
  GstElementFactory* own = gst_element_get_factory(element);
  if (own && std::strcmp(GST_OBJECT_NAME(own), factory) == 0) return true;
  if (!GST_IS_BIN(element)) return false;
  bool found = false;
  GstIterator* children = gst_bin_iterate_recurse(GST_BIN(element));
  GValue item = G_VALUE_INIT;
  while (!found && gst_iterator_next(children, &item) == GST_ITERATOR_OK) {
    GstElement* child = GST_ELEMENT(g_value_get_object(&item));
    GstElementFactory* childFactory = gst_element_get_factory(child);
    found = childFactory && std::strcmp(GST_OBJECT_NAME(childFactory), factory) == 0;
    g_value_reset(&item);
  }
  g_value_unset(&item);
  gst_iterator_free(children);
  return found;
}

GstElement* SilentSink() {
  GstElement* sink = gst_element_factory_make("fakesink", nullptr);
  if (sink) g_object_set(sink, "sync", TRUE, nullptr);
  return sink;
}

// The audio output: the described bin, else the library's choice when it
// reaches a real device, else a fake sink (`silent` is then set).
GstElement* MakeAudioSink(const char* description, char* warning, bool& silent) {
  silent = false;
  if (description && description[0]) {
    GError* error = nullptr;
    GstElement* bin = gst_parse_bin_from_description(description, TRUE, &error);
    if (bin && !error) return bin;
    char text[256];
    std::snprintf(text, sizeof text, "Failed to build the audio output \"%s\" (%s); the soundtrack is silent",
                  description, error ? error->message : "unknown error");
    SetWarning(warning, text);
    if (error) g_error_free(error);
    if (bin) gst_object_unref(bin);
    silent = true;
    return SilentSink();
  }
  GstElement* automatic = gst_element_factory_make("autoaudiosink", nullptr);
  if (automatic) {
    // Opening it picks a device; without one the element falls back to a
    // fake sink of its own.
    const bool opened = gst_element_set_state(automatic, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE;
    const bool reachesNothing = !opened || ContainsFactory(automatic, "fakesink");
    gst_element_set_state(automatic, GST_STATE_NULL);
    if (!reachesNothing) return automatic;
    gst_object_unref(automatic);
  }
  SetWarning(warning, "No sound output was found; the soundtrack is silent");
  silent = true;
  return SilentSink();
}

class CGstTrackPlayer final : public ITrackPlayer {
 public:
  ~CGstTrackPlayer() override { Release(); }

  ECreateStep Create(const char* audioOutput, char* warning) override {
    Release();
    if (warning) warning[0] = 0;
    GError* error = nullptr;
    if (!gst_init_check(nullptr, nullptr, &error)) {
      if (error) g_error_free(error);
      return Player_;
    }
    m_playbin = gst_element_factory_make("playbin", nullptr);
    if (!m_playbin) return Player_;
    gst_object_ref_sink(m_playbin);
    // Control and seeking are the element's own; nothing to make.
    GstElement* videoSink = gst_element_factory_make("fakesink", nullptr);
    if (!videoSink) {
      Release();
      return VideoOutput_;
    }
    g_object_set(m_playbin, "video-sink", videoSink, nullptr);
    // No window shows the pictures: nothing to make for it.
    m_bus = gst_element_get_bus(m_playbin);
    if (!m_bus) {
      Release();
      return Events_;
    }
    GstElement* audioSink = MakeAudioSink(audioOutput, warning, m_silent);
    if (audioSink) g_object_set(m_playbin, "audio-sink", audioSink, nullptr);
    g_signal_connect(m_playbin, "about-to-finish", G_CALLBACK(&CGstTrackPlayer::OnAboutToFinish), this);
    return Created_;
  }

  void Release() override {
    if (m_playbin) {
      // No more re-queues: a streaming thread that set the file again now
      // would wait for the state change below, which waits for it.
      m_gapless.store(false);
      g_signal_handlers_disconnect_by_data(m_playbin, this);
      gst_element_set_state(m_playbin, GST_STATE_NULL);
      gst_object_unref(m_playbin);
      m_playbin = nullptr;
    }
    if (m_bus) {
      gst_object_unref(m_bus);
      m_bus = nullptr;
    }
    g_free(m_uri);
    m_uri = nullptr;
    m_loaded = false;
    m_silent = false;
  }

  bool Load(const char* path) override {
    if (!m_playbin || !path || !path[0]) return false;
    gst_element_set_state(m_playbin, GST_STATE_NULL);
    m_loaded = false;
    g_free(m_uri);
    m_uri = gst_filename_to_uri(path, nullptr);
    if (!m_uri) return false;
    g_object_set(m_playbin, "uri", m_uri, nullptr);
    if (gst_element_set_state(m_playbin, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE ||
        gst_element_get_state(m_playbin, nullptr, nullptr, kLoadTimeout) != GST_STATE_CHANGE_SUCCESS) {
      gst_element_set_state(m_playbin, GST_STATE_NULL);
      TakeEndOfTrack();
      return false;
    }
    m_loaded = true;
    return true;
  }

  // A track that nobody can hear is held where it stands: decoding it for no
  // output would cost its share of a core for nothing.
  bool Play() override {
    if (!m_playbin) return false;
    if (m_silent) return m_loaded;
    return gst_element_set_state(m_playbin, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
  }

  void Pause() override {
    if (m_playbin && m_loaded) gst_element_set_state(m_playbin, GST_STATE_PAUSED);
  }

  void Stop() override {
    if (m_playbin && m_loaded) gst_element_set_state(m_playbin, GST_STATE_PAUSED);
  }

  bool SeekToStart() override {
    if (!m_playbin || !m_loaded) return false;
    return gst_element_seek_simple(m_playbin, GST_FORMAT_TIME,
                                   static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT),
                                   0);
  }

  void SetGapless(bool gapless) override { m_gapless.store(gapless); }

  bool HasTrack() const override { return m_loaded; }

  bool TakeEndOfTrack() override {
    if (!m_bus) return false;
    bool ended = false;
    while (GstMessage* message = gst_bus_pop(m_bus)) {
      if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) ended = true;
      gst_message_unref(message);
    }
    return ended;
  }

 private:
  // On a streaming thread, shortly before the track runs out: the same file
  // again, joined to the end without a gap.
  static void OnAboutToFinish(GstElement* playbin, gpointer data) {
    CGstTrackPlayer* self = static_cast<CGstTrackPlayer*>(data);
    if (self->m_gapless.load() && self->m_uri) g_object_set(playbin, "uri", self->m_uri, nullptr);
  }

  GstElement* m_playbin = nullptr;
  GstBus* m_bus = nullptr;
  gchar* m_uri = nullptr;  // written only while no stream runs
  bool m_loaded = false;
  bool m_silent = false;  // no output reaches a device
  std::atomic<bool> m_gapless{false};
};

std::unique_ptr<ITrackPlayer> MakeGst() {
  return std::make_unique<CGstTrackPlayer>();
}

}  // namespace

extern const STrackPlayerBootstrap kGstTrackPlayerBootstrap;
const STrackPlayerBootstrap kGstTrackPlayerBootstrap{"gst", "GStreamer's playbin", MakeGst};

}  // namespace os
