#include <benchmark/benchmark.h>

#include <QString>

#include "core/Foundation/URLUtil.h"

using quillmar::URLUtil;

// Sorting and sectioning the vault asks for the same site domains over and over: the cached path.
static void siteDomainCached(benchmark::State& state)
{
    const QString url = QStringLiteral("https://login.shop.example.co.uk/account?next=/orders");
    URLUtil::prettyDomainName(url);
    for (auto _ : state) {
        benchmark::DoNotOptimize(URLUtil::prettyDomainName(url));
    }
}
BENCHMARK(siteDomainCached);

// A first look at an address: parsing, the host rule and the public-suffix lookup.
static void siteDomainComputed(benchmark::State& state)
{
    qint64 counter = 0;
    for (auto _ : state) {
        const QString url = QStringLiteral("https://host%1.example.co.uk/path").arg(counter++);
        benchmark::DoNotOptimize(URLUtil::prettyDomainName(url));
    }
}
BENCHMARK(siteDomainComputed);

BENCHMARK_MAIN();
