function [names, optional] = kernel_names ()
  % [NAMES, OPTIONAL] = kernel_names () -- the kernels' names, as
  % SELVANE_KERNEL takes them, from their one list, the table of
  % src/kernels/kernelnames.h in this source tree (one kernel a line).
  % NAMES is every kernel; OPTIONAL (logical, beside it) marks those that
  % some x86-64 CPUs lack, which have a check of the CPU in the table.
  header = fullfile (fileparts (mfilename ('fullpath')), '..', 'src', 'kernels', 'kernelnames.h');
  rows = regexp (fileread (header), ...
                 '\n *\{kernel::\w+, "(\w+)", "[^"]*", \d+, (\w+),', 'tokens');
  if (isempty (rows))
    error ('kernel_names: no kernel found in %s', header);
  end
  names = cellfun (@(t) t{1}, rows, 'UniformOutput', false);
  optional = cellfun (@(t) ~strcmp (t{2}, 'nullptr'), rows);
end
