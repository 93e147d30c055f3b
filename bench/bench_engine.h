// A benchmark child's engine: the download manager against the local video service at
// `authority`, downloading into `folder` (its data there too), each video "job-<id>.mp4".
#pragma once

#include <string>

#include "engine/download_manager.h"
#include "engine/thumbnail_cache.h"
#include "platform/ui_loop.h"
#include "shell/service_hosts.h"

struct BenchEngine {
  BenchEngine(const std::string& folder, const std::string& authority)
      : folder_(folder), authority_(authority) {
    qlm::SetServiceHosts(authority, authority);
    qlm::SetThumbnailBasePath(folder);
    manager.DefaultFolder = folder;
    manager.DataFolder = folder;
  }
  void Add(const std::string& id) {
    qlm::TJobInfo info;
    info.Url = "http://" + authority_ + "/watch?v=" + id;
    info.FileName = folder_ + "job-" + id + ".mp4";
    manager.AddJob(info, true);
  }

  qlm::platform::Application app;  // before the manager, which needs its loop
  qlm::TDownloadManager manager;

 private:
  std::string folder_, authority_;
};
