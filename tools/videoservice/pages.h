// The service's answers in the shapes the program reads: the form-encoded video info with its
// stream map, the Atom video entry, the search feed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "catalogue.h"

namespace qlm::videoservice {

std::string PercentEncode(std::string_view text);
std::string PercentDecode(std::string_view text);
// The signature the map gives a stream (checked again when the stream is asked for).
std::string StreamSignature(const Video& v, int itag);
// "http://<authority>/videoplayback?..." for one stream.
// `lease` (when not 0) names the expiring address it is (see Behaviour::expireAfter).
std::string StreamUrl(std::string_view authority, const Video& v, const CatalogueStream& s,
                      std::uint64_t lease = 0);

std::string VideoInfoAnswer(std::string_view authority, const Video& v, std::uint64_t lease = 0);
std::string VideoEntryXml(std::string_view authority, const Video& v);
// One page of the search feed for start (1-based) and size.
std::string SearchFeedXml(std::string_view authority, const std::vector<const Video*>& found,
                          int start, int size);

}  // namespace qlm::videoservice
