function run_over_paths (suite, kernels, threads, check)
  % One group of SUITE for every pair of KERNELS and THREADS (cells of
  % values for SELVANE_KERNEL and SELVANE_NUM_THREADS, '' for unset): each
  % runs check () under that pair, see run_groups.
  groups = {};
  for k = 1:numel (kernels)
    for t = 1:numel (threads)
      name = sprintf ('SELVANE_KERNEL=%s SELVANE_NUM_THREADS=%s', shown (kernels{k}), shown (threads{t}));
      groups(end+1, :) = {name, @() under_path(kernels{k}, threads{t}, check)};
    end
  end
  run_groups (suite, groups);
end

function s = shown (value)
  s = value;
  if (isempty (s))
    s = '(unset)';
  end
end
