// Messages: building, looking up, flattening and reading back.
#include <Entry.h>
#include <Message.h>

#include <benchmark/benchmark.h>

#include <string>

namespace {

BMessage
drop_message(int refs)
{
	BMessage message(B_SIMPLE_DATA);
	for (int i = 0; i < refs; i++) {
		std::string name = "file-" + std::to_string(i) + ".txt";
		// The directory number cycles through seven values: refs 0 and 7 both get 1000, though
		// their names differ.
		entry_ref ref(2049, 1000 + i % 7, name.c_str());
		message.AddRef("refs", &ref);
	}
	message.AddString("be:types", "text/plain");
	message.AddInt32("buttons", 1);
	return message;
}


void
BM_AddAndFindFields(benchmark::State& state)
{
	for (auto _ : state) {
		BMessage message('TEST');
		for (int i = 0; i < state.range(0); i++)
			message.AddInt32(("field" + std::to_string(i)).c_str(), i);
		// The sum gives the lookups a result that DoNotOptimize can keep; with 8 fields it is 0 +
		// 1 + ... + 7 = 28.
		int32 sum = 0;
		for (int i = 0; i < state.range(0); i++)
			sum += message.FindInt32(("field" + std::to_string(i)).c_str());
		benchmark::DoNotOptimize(sum);
	}
}
BENCHMARK(BM_AddAndFindFields)->Arg(8)->Arg(64);


void
BM_Flatten(benchmark::State& state)
{
	BMessage message = drop_message(state.range(0));
	for (auto _ : state) {
		// The buffer is sized and allocated inside the loop, so the time covers FlattenedSize()
		// and the allocation as well as Flatten().
		std::string flat(message.FlattenedSize(), '\0');
		benchmark::DoNotOptimize(message.Flatten(&flat[0], flat.size()));
	}
}
BENCHMARK(BM_Flatten)->Arg(1)->Arg(100);


void
BM_Unflatten(benchmark::State& state)
{
	BMessage message = drop_message(state.range(0));
	// Flattened once, ahead of the loop, so that only constructing an empty message and reading
	// into it are timed.
	std::string flat(message.FlattenedSize(), '\0');
	message.Flatten(&flat[0], flat.size());
	for (auto _ : state) {
		BMessage copy;
		benchmark::DoNotOptimize(copy.Unflatten(flat.data(), flat.size()));
	}
	state.SetBytesProcessed(state.iterations() * flat.size());
}
BENCHMARK(BM_Unflatten)->Arg(1)->Arg(100);

} // namespace

BENCHMARK_MAIN();
