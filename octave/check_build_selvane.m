function check_build_selvane (refmex)
  % build_selvane, as a user runs it at the Octave prompt, into a folder of
  % its own: the MEX-file it makes is the one called, with the help text
  % beside it, passes the self-tests and gives the same bits as the build
  % refmex.
  d = tempname ();
  unwind_protect
    f = build_selvane (d);
    addpath (d);
    expect (strcmp (which ('selvane'), f) && exist (fullfile (d, 'selvane.m'), 'file') == 2, ...
            'build_selvane made %s; selvane resolves to %s', f, which ('selvane'));
    [n, nmax] = test ('selvane');
    expect (nmax > 0 && n == nmax, 'test selvane on the built module: %d of %d passed', n, nmax);
    same_results (refmex);
    rmpath (d);
  unwind_protect_cleanup
    if (exist (d, 'dir'))
      confirm_recursive_rmdir (false, 'local');
      rmdir (d, 's');
    end
  end_unwind_protect
end
