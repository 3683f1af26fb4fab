function test_help ()
  % `help selvane` shows the help text beside the MEX-file, while calls go
  % to the MEX-file itself.
  text = evalc ('help selvane');
  usage = '[x, y, G, B, flag] = selvane(mode, n1, n2, x, y, G, B, pivot [, n3])';
  if (isempty (strfind (text, usage)))
    error ('help selvane does not show the usage line; it printed:\n%s', text);
  end
  ids = {'selvane:nargin', 'selvane:nargout', 'selvane:notComplex', 'selvane:badMode', ...
         'selvane:nullDenominator', 'selvane:badArgument'};
  for word = [{'mode = 0', 'mode = 1', 'flag', 'Null denominator', 'See also', ...
               'SELVANE_KERNEL', 'SELVANE_NUM_THREADS'}, ids]
    if (isempty (strfind (text, word{1})))
      error ('help selvane does not mention "%s"', word{1});
    end
  end
  if (! isempty (strfind (text, '%!')))
    error ('help selvane shows the self-tests');
  end
  [~, ~, ext] = fileparts (which ('selvane'));
  if (! strcmp (ext, '.mex'))
    error ('selvane resolves to %s, not to the MEX-file', which ('selvane'));
  end
  printf ('help selvane: usage line shown, calls go to %s\n', which ('selvane'));

  % The solvers beside it: their usage lines and every identifier they
  % raise, without their self-tests.
  solvers = {
    'selvane_solve', 'z = selvane_solve(x, y, G, B, b)', ...
    {'selvane:nargin', 'selvane:badArgument', 'selvane:notFinite', 'selvane:sizeMismatch', ...
     'selvane:repeatedNodes', 'selvane:equalNodes', 'selvane:singular', 'Accuracy'}
    'selvane_toeplitz', '[x, berr, history] = selvane_toeplitz(...)', ...
    {'selvane:nargin', 'selvane:badArgument', 'selvane:notFinite', 'selvane:sizeMismatch', ...
     'selvane:singular', 'selvane:inaccurate', 'refinement', 'Accuracy'}
  };
  for i = 1:rows (solvers)
    [name, usage, words] = solvers{i, :};
    text = evalc (['help ' name]);
    for word = [{usage, 'See also'}, words]
      if (isempty (strfind (text, word{1})))
        error ('help %s does not mention "%s"; it printed:\n%s', name, word{1}, text);
      end
    end
    if (! isempty (strfind (text, '%!')))
      error ('help %s shows the self-tests', name);
    end
    printf ('help %s: usage line and identifiers shown\n', name);
  end
end
