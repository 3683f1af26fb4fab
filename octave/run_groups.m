function run_groups (suite, groups)
  % Runs each group of cases (rows of {name, function handle}); a group
  % fails by raising an error.  Prints one line per group and raises an
  % error naming the failed groups, so that octave-cli exits non-zero.
  failed = {};
  for g = 1:rows (groups)
    try
      groups{g, 2} ();
      printf ('ok      %s: %s\n', suite, groups{g, 1});
    catch err
      printf ('FAILED  %s: %s\n        %s\n', suite, groups{g, 1}, err.message);
      failed{end+1} = groups{g, 1};
    end
  end
  if (! isempty (failed))
    error ('%s: failed: %s', suite, strjoin (failed, '; '));
  end
end
